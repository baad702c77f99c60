/*
 * Checks scanForExifSegment against hand-built byte strings. Each ScanCase gives the bytes,
 * whether they are the whole file or only a prefix, the expected status and, when an EXIF block is
 * found, where its segment begins and ends. The one parameterised test asserts the status and that
 * a damage text is present exactly when the status is Damaged. For Found it also checks that the
 * TIFF data is the last four bytes of the segment and reads back as the bytes the constant ends
 * with.
 */
#include "geotag/jpeg_segments.h"

#include <gtest/gtest.h>

#include <string>
#include "test_case_name.h"

namespace corvane {
namespace {

using Status = JpegExifScan::Status;
using namespace std::string_literals;

const std::string kSoi = "\xFF\xD8"s;
const std::string kJfif = "\xFF\xE0\x00\x07JFIF\x00"s;
const std::string kXmp = "\xFF\xE1\x00\x0Bhttp://ns"s;  // an APP1 that is not EXIF
const std::string kExif =
    "\xFF\xE1\x00\x0C"
    "Exif\x00\x00II*\x00"s;
const std::string kScan = "\xFF\xDA\x00\x02\x12\x34\xFF\xD9"s;

struct ScanCase {
    const char* name;
    std::string bytes;
    // False marks the bytes as only a prefix, so a segment that runs past their end asks for more
    // input instead of counting as damage.
    bool wholeFile;
    Status status;
    // Where the EXIF segment starts (its fill bytes included) and ends.
    std::size_t segmentBegin = 0;
    std::size_t segmentEnd = 0;
};

class ExifSegmentScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ExifSegmentScan, FindsOnlyARealExifBlockBeforeTheImageData) {
    const ScanCase& c = GetParam();
    const JpegExifScan scan = scanForExifSegment(c.bytes, c.wholeFile);
    ASSERT_EQ(scan.status, c.status) << c.name;
    // Only a damaged header has a damage to tell of.
    EXPECT_EQ(scan.damage.empty(), c.status != Status::Damaged) << c.name;
    if (c.status == Status::Found) {
        EXPECT_EQ(scan.exif.segmentBegin, c.segmentBegin);
        EXPECT_EQ(scan.exif.segmentEnd, c.segmentEnd);
        // For the first case, segmentBegin is 2 + 9 + 13 = 24 and segmentEnd is 24 + 14 = 38, so
        // the TIFF data starts at 34.
        EXPECT_EQ(scan.exif.tiffBegin, c.segmentEnd - 4);
        EXPECT_EQ(c.bytes.substr(scan.exif.tiffBegin, scan.exif.tiffSize()), "II*\x00"s);
    }
}

// The fill-byte case counts the two extra bytes into the segment, so it begins at 2 and ends at 4
// + 14 = 18. The last case cuts the EXIF segment as the cut-file case does, yet it expects
// NeedsMore because wholeFile is false.
INSTANTIATE_TEST_SUITE_P(
    Files, ExifSegmentScan,
    ::testing::Values(
        ScanCase{"after JFIF and XMP", kSoi + kJfif + kXmp + kExif + kScan, true, Status::Found,
                 2 + kJfif.size() + kXmp.size(), 2 + kJfif.size() + kXmp.size() + kExif.size()},
        ScanCase{"fill bytes before the marker", kSoi + "\xFF\xFF"s + kExif + kScan, true,
                 Status::Found, 2, 4 + kExif.size()},
        ScanCase{"no EXIF", kSoi + kJfif + kXmp + kScan, true, Status::NoExif},
        ScanCase{"EXIF only after the image data", kSoi + kJfif + kScan + kExif, true,
                 Status::NoExif},
        ScanCase{"EXIF signature without its zero bytes",
                 kSoi +
                     "\xFF\xE1\x00\x0C"
                     "Exif__II*\x00"s +
                     kScan,
                 true, Status::NoExif},
        ScanCase{"PNG", "\x89PNG\r\n\x1A\n"s, true, Status::NotJpeg},
        ScanCase{"empty file", "", true, Status::NotJpeg},
        ScanCase{"garbage where a segment starts", kSoi + "xyz"s + kExif, true, Status::Damaged},
        ScanCase{"length below two", kSoi + "\xFF\xE0\x00\x01"s + kExif, true, Status::Damaged},
        ScanCase{"segment cut by the end of the file", kSoi + kExif.substr(0, 9), true,
                 Status::Damaged},
        ScanCase{"nothing after the start of image", kSoi, true, Status::Damaged},
        ScanCase{"end of image before any image data", kSoi + kJfif + "\xFF\xD9"s, true,
                 Status::Damaged},
        ScanCase{"segment cut by the end of a prefix", kSoi + kJfif + kExif.substr(0, 9), false,
                 Status::NeedsMore}),
    [](const auto& info) { return test::testCaseName(info.param.name); });

}  // namespace
}  // namespace corvane
