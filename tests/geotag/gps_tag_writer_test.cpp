#include "geotag/gps_tag_writer.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <filesystem>

#include "exiftool_oracle.h"
#include "file_size_limit.h"
#include "geotag/photo_exif.h"
#include "geotag_test_log.h"
#include "test_paths.h"
#include "tracklog/log_file_reader.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;

const TrackPoint kHarbourFix =
    parseLogLine("2008/05/12 13:45:10,113.9034,E,22.5431,N,12,3.5,1,1,,,");

constexpr const char* kLatitudeRationals = "22000000/1000000 32000000/1000000 35160000/1000000";
constexpr const char* kLongitudeRationals = "113000000/1000000 54000000/1000000 12240000/1000000";

// The tags a rewrite may change: the five it writes, exiftool's composites built from them, and
// where the thumbnail lies (its bytes are compared apart).
std::map<std::string, std::string> unchangeableTags(std::map<std::string, std::string> tags) {
    for (const char* written :
         {"GPS:GPSVersionID", "GPS:GPSLatitudeRef", "GPS:GPSLatitude", "GPS:GPSLongitudeRef",
          "GPS:GPSLongitude", "IFD1:ThumbnailOffset"}) {
        tags.erase(written);
    }
    std::erase_if(tags, [](const auto& tag) { return tag.first.starts_with("Composite:"); });
    return tags;
}

class GpsTagWriterTest : public ::testing::Test {
protected:
    fs::path copyFixture(const std::string& name) {
        return test::copyPhotoFixture(dir_, name.c_str(), name.c_str());
    }
    test::TempDir dir_;
};

class GpsTagWriterOnExif : public GpsTagWriterTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(GpsTagWriterOnExif, WritesTheFivePositionTagsAndChangesNothingElse) {
    const fs::path photo = copyFixture(GetParam());
    const std::string before = readFileBytes(photo);
    const auto tagsBefore = test::exiftoolTags(photo);
    const std::string thumbnailBefore = test::exiftoolBinary(photo, "ThumbnailImage");

    ASSERT_TRUE(writeGpsInfoToPicture(photo, kHarbourFix));

    const std::string after = readFileBytes(photo);
    const auto tagsAfter = test::exiftoolTags(photo);
    EXPECT_EQ(tagsAfter.at("GPS:GPSVersionID"), "2 2 0 0");
    EXPECT_EQ(tagsAfter.at("GPS:GPSLatitudeRef"), "N");
    EXPECT_EQ(tagsAfter.at("GPS:GPSLongitudeRef"), "E");
    EXPECT_EQ(test::exiftoolGpsRationals(photo).at("GPSLatitude"), kLatitudeRationals);
    EXPECT_EQ(test::exiftoolGpsRationals(photo).at("GPSLongitude"), kLongitudeRationals);
    EXPECT_EQ(unchangeableTags(tagsAfter), unchangeableTags(tagsBefore));
    EXPECT_EQ(test::exiftoolBinary(photo, "ThumbnailImage"), thumbnailBefore);
    EXPECT_EQ(test::imageDataAndTrailer(after), test::imageDataAndTrailer(before));
    EXPECT_EQ(test::withoutExifSegment(after), test::withoutExifSegment(before));

    // A second write of the same position finds nothing to change.
    ASSERT_TRUE(writeGpsInfoToPicture(photo, kHarbourFix));
    EXPECT_EQ(readFileBytes(photo), after);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GpsTagWriterOnExif,
                         ::testing::Values("exif_le.jpg", "exif_be.jpg", "with_gps.jpg",
                                           "maker_note.jpg", "thumbnail.jpg", "zero_date.jpg",
                                           "no_date.jpg"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(GpsTagWriterTest, KeepsTheOtherGpsTagsOfATaggedPhotoAndInventsNone) {
    const fs::path tagged = copyFixture("with_gps.jpg");
    const fs::path untagged = copyFixture("exif_le.jpg");
    ASSERT_TRUE(writeGpsInfoToPicture(tagged, kHarbourFix));
    ASSERT_TRUE(writeGpsInfoToPicture(untagged, kHarbourFix));
    const auto taggedTags = test::exiftoolTags(tagged);
    EXPECT_EQ(taggedTags.at("GPS:GPSAltitude"), "123.5");
    EXPECT_EQ(taggedTags.at("GPS:GPSTimeStamp"), "10:20:30");
    EXPECT_EQ(taggedTags.at("GPS:GPSProcessingMethod"), "GPS");
    const auto untaggedTags = test::exiftoolTags(untagged);
    EXPECT_EQ(untaggedTags.count("GPS:GPSAltitude"), 0u);
    EXPECT_EQ(untaggedTags.count("GPS:GPSTimeStamp"), 0u);
}

TEST_F(GpsTagWriterTest, ReferencesAreSouthAndWestOnlyForThoseExactLetters) {
    struct Case {
        const char* ns;
        const char* ew;
        const char* latitudeRef;
        const char* longitudeRef;
    };
    const fs::path photo = copyFixture("exif_le.jpg");
    for (const Case& c : {Case{"S", "W", "S", "W"}, Case{"N", "E", "N", "E"},
                          Case{"s", "w", "N", "E"}, Case{"", "", "N", "E"}}) {
        TrackPoint fix = kHarbourFix;
        fix.ns = LetterText(c.ns);
        fix.ew = LetterText(c.ew);
        ASSERT_TRUE(writeGpsInfoToPicture(photo, fix));
        const auto tags = test::exiftoolTags(photo);
        EXPECT_EQ(tags.at("GPS:GPSLatitudeRef"), c.latitudeRef) << c.ns;
        EXPECT_EQ(tags.at("GPS:GPSLongitudeRef"), c.longitudeRef) << c.ew;
    }
}

TEST_F(GpsTagWriterTest, AnEmptyLatitudeIsWrittenAsZeros) {
    const fs::path photo = copyFixture("exif_be.jpg");
    ASSERT_TRUE(
        writeGpsInfoToPicture(photo, parseLogLine("2008/05/12 13:45:10,113.9034,E,,N,0,0,1,1,,,")));
    EXPECT_EQ(test::exiftoolGpsRationals(photo).at("GPSLatitude"), "0/1000000 0/1000000 0/1000000");
    EXPECT_EQ(test::exiftoolTags(photo).at("GPS:GPSLatitudeRef"), "N");
}

TEST_F(GpsTagWriterTest, LeavesPhotosWithoutExifAndMissingFilesAlone) {
    for (const char* name : {"no_exif.jpg", "picture.png"}) {
        const fs::path photo = copyFixture(name);
        const std::string before = readFileBytes(photo);
        EXPECT_FALSE(writeGpsInfoToPicture(photo, kHarbourFix)) << name;
        EXPECT_EQ(readFileBytes(photo), before) << name;
    }
    EXPECT_FALSE(writeGpsInfoToPicture(dir_ / "missing.jpg", kHarbourFix));
    EXPECT_FALSE(writeGpsInfoToPicture(dir_.path(), kHarbourFix));
}

TEST_F(GpsTagWriterTest, KeepsPermissionsAndFollowsSymbolicLinks) {
    const fs::path photo = copyFixture("exif_le.jpg");
    fs::permissions(photo, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = dir_ / "link.jpg";
    fs::create_symlink(photo, link);
    ASSERT_TRUE(writeGpsInfoToPicture(link, kHarbourFix));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(photo).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(test::exiftoolTags(photo).at("GPS:GPSLatitudeRef"), "N");
}

// Leaves the photo and its folder as they were: no half-written photo, no temporary file.
void expectUntouched(const fs::path& folder, const fs::path& photo, const std::string& before) {
    EXPECT_EQ(readFileBytes(photo), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(GpsTagWriterTest, AFailedWriteReportsTheFileAndTheSystemReason) {
    const fs::path photo = copyFixture("exif_le.jpg");
    const std::string before = readFileBytes(photo);
    try {
        const test::FileSizeLimit limit(100);
        writeGpsInfoToPicture(photo, kHarbourFix);
        ADD_FAILURE() << "the write succeeded";
    } catch (const PhotoWriteError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + photo.string() + "\". " + std::strerror(EFBIG));
    }
    expectUntouched(dir_.path(), photo, before);
}

TEST_F(GpsTagWriterTest, AReadOnlyPhotoStaysReadOnlyAndUnchanged) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "a privileged user may write any file";
    }
    const fs::path photo = copyFixture("exif_le.jpg");
    const std::string before = readFileBytes(photo);
    fs::permissions(photo, fs::perms::owner_read);
    try {
        writeGpsInfoToPicture(photo, kHarbourFix);
        ADD_FAILURE() << "the write succeeded";
    } catch (const PhotoWriteError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create file \"" + photo.string() + "\". " + std::strerror(EACCES));
    }
    expectUntouched(dir_.path(), photo, before);
}

TEST_F(GpsTagWriterTest, ADamagedExifBlockIsReportedWithTheLibrarysReason) {
    const fs::path photo = dir_ / "damaged.jpg";
    std::string bytes = readFileBytes(test::dataDir() / "photos" / "exif_le.jpg");
    const std::size_t tiff = bytes.find(std::string("Exif\0\0", 6)) + 6;
    bytes.replace(tiff, 4, "XX*\0");  // no byte order mark: not a TIFF header
    test::writeFileBytes(photo, bytes);
    EXPECT_THROW(writeGpsInfoToPicture(photo, kHarbourFix), PhotoReadError);
    EXPECT_EQ(readFileBytes(photo), bytes);
}

}  // namespace
}  // namespace corvane
