/*
 * Tests readPhotoExif on JPEG and PNG fixtures, and photoPanelTexts on what it returns. Reading
 * must report whether a real EXIF block exists, give DateTimeOriginal as stored, and give GPS
 * references with degree-minute-second triples. A missing or cut-short file must become a
 * PhotoReadError whose message names the file.
 */
#include "geotag/photo_exif.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "geotag/gps_tag_writer.h"
#include "geotag/photo_panel_text.h"
#include "test_paths.h"
#include "tracklog/log_file_reader.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Resolves a name inside the shared photo fixture folder; nothing is copied.
fs::path fixture(const char* name) {
    return test::dataDir() / "photos" / name;
}

struct ReadCase {
    const char* photo;
    bool hasExif;
    const char* dateTimeOriginal;
};

class PhotoExifRead : public ::testing::TestWithParam<ReadCase> {};

// zero_date.jpg yields its all-zero text unchanged, so reading does not validate the date.
// no_date.jpg has EXIF but an empty date, and the PNG reports no EXIF at all.
TEST_P(PhotoExifRead, ReadsTheCaptureTimeOnlyFromARealExifBlock) {
    const PhotoExif exif = readPhotoExif(fixture(GetParam().photo));
    EXPECT_EQ(exif.hasExif, GetParam().hasExif);
    EXPECT_EQ(exif.dateTimeOriginal, GetParam().dateTimeOriginal);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PhotoExifRead,
                         ::testing::Values(ReadCase{"exif_le.jpg", true, "2008:05:12 13:45:10"},
                                           ReadCase{"exif_be.jpg", true, "2008:05:12 13:50:00"},
                                           ReadCase{"maker_note.jpg", true, "2008:05:12 14:10:00"},
                                           ReadCase{"thumbnail.jpg", true, "2008:05:12 14:20:00"},
                                           ReadCase{"zero_date.jpg", true, "0000:00:00 00:00:00"},
                                           ReadCase{"no_date.jpg", true, ""},
                                           ReadCase{"no_exif.jpg", false, ""},
                                           ReadCase{"picture.png", false, ""}));

TEST(PhotoExif, ReadsGpsReferencesAndValues) {
    const PhotoExif exif = readPhotoExif(fixture("with_gps.jpg"));
    EXPECT_EQ(exif.latitude.reference, "N");
    EXPECT_EQ(exif.latitude.degreesMinutesSeconds, (std::array<double, 3>{10, 30, 0}));
    EXPECT_EQ(exif.longitude.reference, "W");
    EXPECT_EQ(exif.longitude.degreesMinutesSeconds, (std::array<double, 3>{20, 15, 0}));
}

TEST(PhotoExif, FindsAnExifBlockBehindLargeSegments) {
    test::TempDir dir;
    std::string bytes = test::readFileBytes(fixture("exif_le.jpg"));
    // Three full APP2 segments push the EXIF block past the first bytes read.
    const std::string app2 = "\xFF\xE2\xFF\xFF" + std::string(0xFFFF - 2, 'x');
    // The APP2 length field 0xFFFF counts its own two bytes, so each segment is 65537 bytes with
    // its marker. Inserting at offset 2 puts all three right after the SOI marker.
    bytes.insert(2, app2 + app2 + app2);
    test::writeFileBytes(dir / "late.jpg", bytes);
    EXPECT_EQ(readPhotoExif(dir / "late.jpg").dateTimeOriginal, "2008:05:12 13:45:10");
}

TEST(PhotoExif, AMissingPhotoIsAReadErrorNamingIt) {
    test::TempDir dir;
    try {
        readPhotoExif(dir / "gone.jpg");
        // Reaching this line means no exception was thrown, which fails the test.
        ADD_FAILURE() << "read a missing photo";
    } catch (const PhotoReadError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read photo \"" + (dir / "gone.jpg").string() +
                                                 "\". " + std::strerror(ENOENT));
    }
}

TEST(PhotoExif, AJpegCutShortIsAReadErrorNotAPhotoWithoutExif) {
    const fs::path cut = fixture("exif_layouts/truncated.jpg");
    try {
        readPhotoExif(cut);
        ADD_FAILURE() << "read a truncated JPEG";
    } catch (const PhotoReadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read photo \"" + cut.string() +
                      "\". It is not a readable JPEG: the file ends inside its header segments.");
    }
}

TEST(PhotoPanelTexts, ShowTheCaptureTimeAndTheGpsTagsAsThePhotoHoldsThem) {
    test::TempDir dir;
    fs::copy_file(fixture("exif_le.jpg"), dir / "tagged.jpg");
    // Before any tags are written, the panel shows zeros with empty references.
    const PhotoPanelTexts untagged = photoPanelTexts(readPhotoExif(dir / "tagged.jpg"));
    EXPECT_EQ(untagged.dateTime, "Date Time: 2008:05:12 13:45:10");
    EXPECT_EQ(untagged.longitude, "Longitude:  D: 0  M: 0. S: 0");
    EXPECT_EQ(untagged.latitude, "Latitude:  D: 0  M: 0. S: 0");

    ASSERT_TRUE(writeGpsInfoToPicture(
        dir / "tagged.jpg", parseLogLine("2008/05/12 13:45:10,113.9034,E,22.5431,N,0,0,1,1,,,")));
    const PhotoPanelTexts tagged = photoPanelTexts(readPhotoExif(dir / "tagged.jpg"));
    // Worked example: 113.9034 gives 113 degrees, 0.9034 × 60 = 54.204 gives 54 minutes, and 0.204
    // × 60 = 12.24 seconds. Likewise 22.5431 gives 22, then 32.586 gives 32, then 35.16 seconds.
    EXPECT_EQ(tagged.longitude, "Longitude: E D: 113  M: 54. S: 12.24");
    EXPECT_EQ(tagged.latitude, "Latitude: N D: 22  M: 32. S: 35.16");

    const PhotoPanelTexts none = photoPanelTexts(readPhotoExif(fixture("no_exif.jpg")));
    // Without EXIF every text is empty, not zeros.
    EXPECT_EQ(none.dateTime, "");
    EXPECT_EQ(none.longitude, "");
    EXPECT_EQ(none.latitude, "");
}

}  // namespace
}  // namespace corvane
