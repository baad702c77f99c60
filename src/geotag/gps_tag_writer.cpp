/*
 * Rewrites a JPEG's EXIF segment so that it carries a GPS position, and puts the result back into
 * the photo file. jpegWithGpsPosition finds the APP1 EXIF segment and has tiffWithGpsPosition
 * rewrite its TIFF block. It then rebuilds the file with a new length field, copying every other
 * byte. writeGpsPositionToPicture has exiv2 read the block before and after that rewrite, and
 * replaces the file only when exiv2 raises no objection and the bytes differ.
 */
#include "geotag/gps_tag_writer.h"

#include "exif_block.h"
#include "exiv2_messages.h"
#include "exiv2_reread.h"
#include "geotag/gps_directory_writer.h"
#include "geotag/jpeg_segments.h"
#include "geotag/tiff_structure.h"
#include "photo_file.h"

namespace corvane {

namespace {

// The APP1 length field counts itself and the segment's data.
constexpr std::size_t kLengthFieldSize = 2;
// The "Exif" text and its two zero bytes that come before the TIFF block in the segment's data.
constexpr std::size_t kExifSignatureSize = 6;

std::string refusal(const std::filesystem::path& photo, const std::string& reason) {
    return "The GPS tags of \"" + photo.string() + "\" were not written: " + reason;
}

}  // namespace

std::optional<std::string> jpegWithGpsPosition(std::string_view jpeg, const GpsPosition& position) {
    const JpegExifScan scan = scanForExifSegment(jpeg, true);
    if (scan.status == JpegExifScan::Status::Damaged) {
        throw PhotoReadError(std::string(scan.damage));
    }
    if (scan.status != JpegExifScan::Status::Found) {
        return std::nullopt;
    }
    const ExifSegment& segment = scan.exif;
    std::string tiff;
    try {
        tiff = tiffWithGpsPosition(jpeg.substr(segment.tiffBegin, segment.tiffSize()), position);
    } catch (const tiff::StructureError& error) {
        // A structure error in the TIFF block becomes a refusal; like every message here, it gives
        // the reason without the file name.
        throw PhotoRefusedError(std::string("its EXIF block is damaged: ") + error.what());
    }
    // Multi-picture offsets stay valid only while the segment keeps its size, so any growth is
    // refused.
    if (tiff.size() != segment.tiffSize() && scan.pictureIndexBefore) {
        throw PhotoRefusedError(
            "its EXIF segment would grow, and the multi-picture index before it would no longer "
            "find its images");
    }
    const std::size_t segmentData = kExifSignatureSize + tiff.size();
    // A limit of 65533 keeps length, which adds the 2-byte field, within the 65535 that two bytes
    // hold.
    if (segmentData > kLargestSegmentData) {
        throw PhotoRefusedError("its EXIF segment would grow to " + std::to_string(segmentData) +
                                " bytes, past the " + std::to_string(kLargestSegmentData) +
                                " a JPEG segment holds");
    }
    // Fill bytes before the marker, the marker and the signature stay as they were.
    const std::size_t lengthAt = segment.tiffBegin - kExifSignatureSize - kLengthFieldSize;
    const std::size_t length = kLengthFieldSize + segmentData;
    std::string out;
    out.reserve(jpeg.size() - segment.tiffSize() + tiff.size());
    out.append(jpeg.substr(0, lengthAt));
    // The length is big-endian: a 1000-byte TIFF block gives segmentData 1006 and length 1008,
    // written as 0x03 0xF0.
    out.push_back(static_cast<char>(length >> 8));
    out.push_back(static_cast<char>(length & 0xFF));
    out.append(jpeg.substr(lengthAt + kLengthFieldSize, kExifSignatureSize));
    out.append(tiff);
    out.append(jpeg.substr(segment.segmentEnd));
    return out;
}

bool writeGpsInfoToPicture(const std::filesystem::path& photo, const TrackPoint& fix) {
    return writeGpsPositionToPicture(photo, gpsPositionOfFix(fix));
}

bool writeGpsPositionToPicture(const std::filesystem::path& photo, const GpsPosition& position) {
    std::error_code statusError;
    // Passing statusError keeps the call from throwing, so a missing or unreadable path just
    // returns false.
    if (!std::filesystem::is_regular_file(photo, statusError)) {
        return false;
    }
    const Exiv2MessageCapture messages(photo.string());
    const std::string bytes = PhotoFile(photo).readAll();
    const JpegExifScan scan = scanForExifSegment(bytes, true);
    if (scan.status == JpegExifScan::Status::Damaged) {
        throw PhotoReadError(notReadableJpeg(photo, scan.damage));
    }
    if (scan.status != JpegExifScan::Status::Found) {
        return false;
    }
    // The library must be able to read the block before anything is written into it.
    const Exiv2Reading before = readWithExiv2(bytes, scan.exif, photo);

    std::string rewritten;
    try {
        // The scan above already found an EXIF segment in these same bytes, so the optional is
        // expected to hold a value.
        rewritten = jpegWithGpsPosition(bytes, position).value();
    } catch (const PhotoRefusedError& error) {
        // The refusal is wrapped again here to add the file's name to the reason.
        throw PhotoRefusedError(refusal(photo, error.what()));
    }
    // The segment is found again because its end moves when the TIFF block grows.
    const JpegExifScan rewrittenScan = scanForExifSegment(rewritten, true);
    std::optional<std::string> objection;
    try {
        objection =
            exiv2Objection(before, readWithExiv2(rewritten, rewrittenScan.exif, photo), position);
    } catch (const PhotoReadError& error) {
        // A rewritten block exiv2 cannot read counts as an objection, so the file on disk stays
        // untouched.
        objection = std::string("exiv2 cannot read the rewritten block: ") + error.what();
    }
    if (objection) {
        throw PhotoRefusedError(refusal(photo, *objection));
    }
    // When the rewrite produced identical bytes, the photo is left as it is.
    if (rewritten != bytes) {
        replaceUserFile(photo, rewritten);
    }
    return true;
}

}  // namespace corvane
