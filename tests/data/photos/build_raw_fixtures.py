#!/usr/bin/env python3
"""Writes tiny camera RAW fixtures, TIFF-based as most RAW formats are, with a capture time and
an embedded JPEG preview where a camera would put them. Run by make_fixtures.sh.

usage: build_raw_fixtures.py PREVIEW_JPEG OUT_FOLDER
"""

import struct
import sys
from pathlib import Path

from build_exif_fixtures import (ASCII, BYTE, LONG, ORDER, SHORT, TiffBlock, ascii, long_value,
                                 rationals)

XMP_PACKET = (b'<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?>'
              b'<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
              b'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description '
              b'rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="4"/>'
              b'</rdf:RDF></x:xmpmeta><?xpacket end="r"?>')
WIDTH, HEIGHT = 8, 6


def short_value(value):
    return (SHORT, struct.pack(ORDER + "H", value))


def grey_image(block):
    """An 8x6 grey ramp, uncompressed: the raw data's stand-in."""
    pixels = bytes((x * 32 + y * 4) % 256 for y in range(HEIGHT) for x in range(WIDTH))
    at = block.place(pixels)
    return [(0x0100, short_value(WIDTH)), (0x0101, short_value(HEIGHT)),
            (0x0102, short_value(8)), (0x0103, short_value(1)), (0x0106, short_value(1)),
            (0x0111, long_value(at)), (0x0115, short_value(1)), (0x0116, short_value(HEIGHT)),
            (0x0117, long_value(len(pixels)))]


def preview_directory(block, preview):
    """IFD1 as cameras write it: the preview JPEG by offset and length."""
    at = block.place(preview)
    return block.directory([(0x0103, short_value(6)), (0x0201, long_value(at)),
                            (0x0202, long_value(len(preview)))])


def raw_file(make, model, exif_entries, preview=None, extra_ifd0=(), prefix=b""):
    block = TiffBlock()
    if prefix:
        block.place(prefix)
    image = grey_image(block)
    exif = block.directory(exif_entries)
    ifd1 = preview_directory(block, preview) if preview else 0
    entries = [(0x010F, ascii(make)), (0x0110, ascii(model))] + list(extra_ifd0)
    entries += [(0x8769, long_value(exif))]
    ifd0 = block.directory(sorted(image + entries, key=lambda entry: entry[0]), next_ifd=ifd1)
    return block.finish(ifd0)


def capture_time(text):
    return (0x9003, ascii(text))


def main():
    preview = Path(sys.argv[1]).read_bytes()
    out = Path(sys.argv[2])
    out.mkdir(exist_ok=True)
    files = {
        # A DNG with an XMP packet of its own, as converters write them.
        "dated.dng": raw_file("TestMaker", "TM-RAW", [capture_time("2008:05:12 13:45:10")],
                              preview,
                              [(0x02BC, (BYTE, XMP_PACKET)), (0xC612, (BYTE, b"\x01\x04\x00\x00")),
                               (0xC614, ascii("TestMaker TM-RAW"))]),
        # The Canon layout: "CR", version 2 and the raw data's directory after the TIFF header.
        "dated.cr2": raw_file("Canon", "Canon EOS Fixture", [capture_time("2008:05:12 13:50:00"),
                                                             (0x829A, rationals((1, 125)))],
                              preview, prefix=b"CR\x02\x00\x00\x00\x00\x00"),
        # EXIF without a capture time.
        "no_date.nef": raw_file("NIKON CORPORATION", "NIKON FIXTURE",
                                [(0x829A, rationals((1, 60)))]),
    }
    for name, data in files.items():
        (out / name).write_bytes(data)
    # The start of a format the EXIF library does not read.
    (out / "unread.x3f").write_bytes(b"FOVb" + bytes(60))


if __name__ == "__main__":
    main()
