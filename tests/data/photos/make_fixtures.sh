#!/bin/bash
# Rebuilds the small photo fixtures of the geotag tests. Run by hand (not by the build) after
# changing it, then review and commit the files it writes beside itself.
# Needs imagemagick and exiftool.
set -euo pipefail
cd "$(dirname "$0")"
CONVERT=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exif() { exiftool -q -overwrite_original "$@"; }
base() { "$CONVERT" -size 64x48 "gradient:$1" -quality 85 "$2"; }

# JFIF only, no EXIF block at all.
base red-blue no_exif.jpg

# Little-endian EXIF, an XMP packet, a comment, and bytes after the end-of-image marker that a
# careless writer would drop.
base green-yellow exif_le.jpg
exif -ExifByteOrder=II -Make=TestMaker -Model=TM-1 -Software=fixture -Artist="A. Tester" \
    -DateTimeOriginal="2008:05:12 13:45:10" -CreateDate="2008:05:12 13:45:10" \
    -ExposureTime=1/125 -FNumber=5.6 -ISO=200 -XMP-dc:Title="Harbour at dusk" \
    -Comment="fixture comment" exif_le.jpg
printf 'TRAILING-BYTES-AFTER-EOI' >> exif_le.jpg

# Big-endian EXIF (exiftool's own default order).
base blue-white exif_be.jpg
exif -ExifByteOrder=MM -Make=TestMaker -Model=TM-2 -DateTimeOriginal="2008:05:12 13:50:00" \
    -ExposureTime=1/60 exif_be.jpg

# A GPS block of its own, with tags besides position that must survive.
base orange-purple with_gps.jpg
exif -ExifByteOrder=II -Make=TestMaker -DateTimeOriginal="2008:05:12 14:00:00" \
    -GPSVersionID=2.3.0.0 -GPSLatitude=10.5 -GPSLatitudeRef=N -GPSLongitude=20.25 \
    -GPSLongitudeRef=W -GPSAltitude=123.5 -GPSAltitudeRef=0 -GPSTimeStamp=10:20:30 \
    -GPSMapDatum=WGS-84 -GPSProcessingMethod=GPS -GPSDateStamp=2008:05:12 with_gps.jpg

# A maker note in the vendor's IFD form (little-endian, values inline): ImageType "EOS",
# FileNumber 1001234, SerialNumber 5678.
base gray-black maker_note.jpg
exif -ExifByteOrder=II -Make=Canon -Model="Canon EOS Fixture" \
    -DateTimeOriginal="2008:05:12 14:10:00" maker_note.jpg
printf '\x03\x00'\
'\x06\x00\x02\x00\x04\x00\x00\x00EOS\x00'\
'\x08\x00\x04\x00\x01\x00\x00\x00\x12\x47\x0f\x00'\
'\x0c\x00\x04\x00\x01\x00\x00\x00\x2e\x16\x00\x00'\
'\x00\x00\x00\x00' > "$work/makernote.bin"
exif "-MakerNotes<=$work/makernote.bin" maker_note.jpg

# An embedded thumbnail in IFD1.
base white-navy thumbnail.jpg
"$CONVERT" -size 16x12 gradient:navy-white -quality 70 "$work/thumb.jpg"
exif -ExifByteOrder=II -Make=TestMaker -DateTimeOriginal="2008:05:12 14:20:00" \
    "-ThumbnailImage<=$work/thumb.jpg" thumbnail.jpg

# The capture time of a camera whose clock was never set.
base pink-teal zero_date.jpg
exif -ExifByteOrder=II -Make=TestMaker "-DateTimeOriginal#=0000:00:00 00:00:00" zero_date.jpg

# EXIF without a capture time.
base olive-cyan no_date.jpg
exif -ExifByteOrder=II -Make=TestMaker -Model=TM-3 no_date.jpg

# Not a JPEG.
"$CONVERT" -size 32x24 gradient:red-green picture.png

# In a folder of their own, since the window's tests take every photo above as one folder:
# EXIF blocks laid out byte by byte (see build_exif_fixtures.py): a maker note whose entries
# point by offsets from the TIFF header, a block near 64 KB and one too full to take the GPS
# tags, an IFD offset past the end, GPS directories with count-1 references and with missing tags.
mkdir -p exif_layouts
base gold-gray "$work/base.jpg"
python3 build_exif_fixtures.py "$work/base.jpg" exif_layouts

# A JPEG cut short inside its EXIF segment.
head -c 60 exif_le.jpg > exif_layouts/truncated.jpg

# Tiny camera RAW files, in a folder of their own for the same reason (see build_raw_fixtures.py):
# a DNG and a CR2 with capture times and JPEG previews, a NEF without a capture time, and a file
# of a format the EXIF library does not read.
python3 build_raw_fixtures.py no_exif.jpg raw
