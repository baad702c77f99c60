#include "geotag/gps_tag_writer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <exiv2/exiv2.hpp>

#include "atomic_replace.h"
#include "exif_block.h"
#include "geotag/gps_coordinate.h"
#include "geotag/jpeg_segments.h"
#include "geotag/photo_exif.h"

namespace corvane {

namespace {

// An APP1 segment's length field counts itself, the "Exif" 0 0 signature and the TIFF data.
constexpr std::size_t kSegmentOverhead = 2 + 6;
constexpr std::size_t kLargestSegmentLength = 0xFFFF;

std::string readWholeFile(const std::filesystem::path& photo) {
    std::ifstream in(photo, std::ios::binary | std::ios::ate);
    if (!in) {
        throw PhotoReadError("Cannot read photo \"" + photo.string() + "\". " +
                             std::strerror(errno));
    }
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        throw PhotoReadError("Cannot read photo \"" + photo.string() + "\". " +
                             std::strerror(errno));
    }
    return bytes;
}

Exiv2::URationalValue rationalTriple(const DegreesMinutesSeconds& position) {
    Exiv2::URationalValue value;
    for (const double part : {position.degrees, position.minutes, position.seconds}) {
        const GpsRational rational = gpsRational(part);
        value.value_.emplace_back(rational.numerator, rational.denominator);
    }
    return value;
}

void setGpsPosition(Exiv2::ExifData& exif, const TrackPoint& fix) {
    static constexpr Exiv2::byte kVersion[] = {2, 2, 0, 0};
    const Exiv2::DataValue version(kVersion, sizeof kVersion, Exiv2::invalidByteOrder,
                                   Exiv2::unsignedByte);
    exif["Exif.GPSInfo.GPSVersionID"].setValue(&version);
    const Exiv2::AsciiValue latitudeRef(fix.ns == "S" ? "S" : "N");
    exif["Exif.GPSInfo.GPSLatitudeRef"].setValue(&latitudeRef);
    const Exiv2::URationalValue latitude = rationalTriple(coordinateOfFix(fix, Field::Latitude));
    exif["Exif.GPSInfo.GPSLatitude"].setValue(&latitude);
    const Exiv2::AsciiValue longitudeRef(fix.ew == "W" ? "W" : "E");
    exif["Exif.GPSInfo.GPSLongitudeRef"].setValue(&longitudeRef);
    const Exiv2::URationalValue longitude = rationalTriple(coordinateOfFix(fix, Field::Longitude));
    exif["Exif.GPSInfo.GPSLongitude"].setValue(&longitude);
}

std::string app1Header(std::size_t tiffSize) {
    const std::size_t length = kSegmentOverhead + tiffSize;
    std::string header{"\xFF\xE1"};
    header.push_back(static_cast<char>(length >> 8));
    header.push_back(static_cast<char>(length & 0xFF));
    header.append("Exif\0\0", 6);
    return header;
}

}  // namespace

bool writeGpsInfoToPicture(const std::filesystem::path& photo, const TrackPoint& fix) {
    std::error_code statusError;
    if (!std::filesystem::is_regular_file(photo, statusError)) {
        return false;
    }
    std::string bytes = readWholeFile(photo);
    const JpegExifScan scan = scanForExifSegment(bytes, true);
    if (scan.status != JpegExifScan::Status::Found) {
        return false;
    }
    const ExifSegment& segment = scan.exif;
    DecodedExifBlock block = decodeExifBlock(bytes, segment, photo);
    setGpsPosition(block.data, fix);

    // The library updates the block in place when the new values fit where the old ones were;
    // otherwise it builds a new block, and only the EXIF segment is replaced.
    Exiv2::Blob rebuilt;
    Exiv2::WriteMethod method;
    try {
        method = Exiv2::ExifParser::encode(
            rebuilt, reinterpret_cast<Exiv2::byte*>(bytes.data() + segment.tiffBegin),
            static_cast<std::uint32_t>(segment.tiffSize()), block.byteOrder, block.data);
    } catch (const Exiv2::AnyError& error) {
        throw PhotoWriteError("The GPS tags of \"" + photo.string() +
                              "\" cannot be written: " + error.what());
    }
    if (method == Exiv2::wmIntrusive) {
        if (kSegmentOverhead + rebuilt.size() > kLargestSegmentLength) {
            throw PhotoWriteError("The GPS tags of \"" + photo.string() +
                                  "\" cannot be written: its EXIF block would outgrow the 64 KB "
                                  "a JPEG segment holds");
        }
        std::string segmentBytes = app1Header(rebuilt.size());
        segmentBytes.append(reinterpret_cast<const char*>(rebuilt.data()), rebuilt.size());
        bytes.replace(segment.segmentBegin, segment.segmentEnd - segment.segmentBegin,
                      segmentBytes);
    }
    replaceFileAtomically(photo, bytes);
    return true;
}

}  // namespace corvane
