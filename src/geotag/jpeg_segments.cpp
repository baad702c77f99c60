/*
 * Finds the EXIF segment of a JPEG by walking its header markers from the start-of-image marker,
 * one segment at a time, without touching image data. It stops at the first APP1 segment whose
 * data begins with the Exif signature, at start of scan (no EXIF), or at end of image (damaged).
 * When the bytes run out, wholeFile decides the reading: with the whole file it is damage,
 * otherwise a request for a longer prefix, so a caller can read a file in growing pieces and scan
 * again.
 */
#include "geotag/jpeg_segments.h"

#include <cstdint>

namespace corvane {

namespace {

constexpr std::uint8_t kMarkerPrefix = 0xFF;
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::string_view kExifSignature{"Exif\0\0", 6};
constexpr std::string_view kPictureIndexSignature{"MPF\0", 4};

std::uint8_t byteAt(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint8_t>(bytes[at]);
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool isStandalone(std::uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

}  // namespace

JpegExifScan scanForExifSegment(std::string_view bytes, bool wholeFile) {
    using Status = JpegExifScan::Status;
    // Every place the bytes end before a decision returns this same result.
    const JpegExifScan cutShort =
        wholeFile ? JpegExifScan{Status::Damaged, {}, "the file ends inside its header segments"}
                  : JpegExifScan{Status::NeedsMore, {}, {}};
    if (bytes.size() < 2) {
        // With the whole file, fewer than two bytes cannot hold the start-of-image marker; a
        // shorter prefix may still grow into one.
        return wholeFile ? JpegExifScan{Status::NotJpeg, {}, {}} : cutShort;
    }
    if (byteAt(bytes, 0) != kMarkerPrefix || byteAt(bytes, 1) != kStartOfImage) {
        return {Status::NotJpeg, {}, {}};
    }
    std::size_t at = 2;
    bool pictureIndexBefore = false;
    for (;;) {
        if (at >= bytes.size()) {
            return cutShort;
        }
        if (byteAt(bytes, at) != kMarkerPrefix) {
            // Nothing beyond can be trusted to be a segment.
            return {
                Status::Damaged, {}, "its header segments are broken: no marker where one must be"};
        }
        const std::size_t markerBegin = at;
        // The marker's begin stays at the first 0xFF, so a found segment's range takes in its fill
        // bytes.
        while (at < bytes.size() && byteAt(bytes, at) == kMarkerPrefix) {
            ++at;  // fill bytes may pad any marker
        }
        if (at >= bytes.size()) {
            return cutShort;
        }
        const std::uint8_t marker = byteAt(bytes, at++);
        if (marker == kStartOfScan) {
            return {Status::NoExif, {}, {}};
        }
        if (marker == kEndOfImage) {
            return {Status::Damaged, {}, "it ends before any image data"};
        }
        if (isStandalone(marker)) {
            continue;
        }
        if (at + 2 > bytes.size()) {
            return cutShort;
        }
        // The big-endian length counts its own two bytes plus the data: FF E1 00 10 gives 16, so
        // the segment ends 16 bytes after the length field and holds 14 data bytes.
        const std::size_t length = (std::size_t{byteAt(bytes, at)} << 8) | byteAt(bytes, at + 1);
        if (length < 2) {
            return {
                Status::Damaged, {}, "its header segments are broken: a segment length below 2"};
        }
        const std::size_t segmentEnd = at + length;
        if (segmentEnd > bytes.size()) {
            return cutShort;
        }
        const std::string_view data = bytes.substr(at + 2, length - 2);
        if (marker == kApp1 && data.starts_with(kExifSignature)) {
            // The range runs from the marker to the segment's end; the third offset is where the
            // TIFF data starts, past the length field and the six signature bytes.
            return {Status::Found,
                    {markerBegin, segmentEnd, at + 2 + kExifSignature.size()},
                    {},
                    pictureIndexBefore};
        }
        // Only an MPF segment met before the EXIF segment is reported.
        pictureIndexBefore =
            pictureIndexBefore || (marker == kApp2 && data.starts_with(kPictureIndexSignature));
        at = segmentEnd;
    }
}

}  // namespace corvane
