/*
 * Checks writeGpsInfoToPicture and jpegWithGpsPosition on copies of JPEG fixtures, with exiftool
 * and the exiv2 program as outside readers. A successful write is expected to set GPS tags 0 to 4
 * from the fix, keep every other tag, the thumbnail, the image data and every other segment, add
 * no warnings, and make a second write of the same fix a no-op. Failures are told apart by
 * exception type: PhotoWriteError for the file system, PhotoReadError for a truncated JPEG or a
 * TIFF header without byte order mark, PhotoRefusedError for a segment that would grow too large,
 * a damaged directory offset or a picture index before EXIF. Photos without EXIF, missing paths,
 * folders and FIFOs give false, and each failing case must leave bytes and folder unchanged.
 */
#include "geotag/gps_tag_writer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "exiftool_oracle.h"
#include "file_size_limit.h"
#include "geotag/jpeg_segments.h"
#include "geotag/photo_exif.h"
#include "geotag/tiff_structure.h"
#include "geotag_test_log.h"
#include "test_paths.h"
#include "tracklog/log_file_reader.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;

// 0.5431 × 60 = 32.586 and 0.586 × 60 = 35.16 give the latitude rationals below; 0.9034 × 60 =
// 54.204 and 0.204 × 60 = 12.24 give the longitude.
const TrackPoint kHarbourFix =
    parseLogLine("2008/05/12 13:45:10,113.9034,E,22.5431,N,12,3.5,1,1,,,");

// Compared as text, so the denominators of 1000000 are checked too, not only the values.
constexpr const char* kLatitudeRationals = "22000000/1000000 32000000/1000000 35160000/1000000";
constexpr const char* kLongitudeRationals = "113000000/1000000 54000000/1000000 12240000/1000000";

// The tags a rewrite may change: the five it writes and exiftool's composites built from them.
std::map<std::string, std::string> unchangeableTags(std::map<std::string, std::string> tags) {
    // Erasing a tag the photo lacks does nothing, so the same filter serves photos with and
    // without GPS tags.
    for (const char* written : {"GPS:GPSVersionID", "GPS:GPSLatitudeRef", "GPS:GPSLatitude",
                                "GPS:GPSLongitudeRef", "GPS:GPSLongitude"}) {
        tags.erase(written);
    }
    std::erase_if(tags, [](const auto& tag) { return tag.first.starts_with("Composite:"); });
    return tags;
}

// exiv2's lines without the five written tags and IFD0's pointer to them.
std::set<std::string> unchangeableExiv2Tags(std::set<std::string> lines) {
    // Static, so the pattern is compiled once for all calls; Image.GPSTag is removed because its
    // value changes whenever a new GPS directory is appended.
    static const std::regex written(
        "^Exif\\.(GPSInfo\\.GPS(VersionID|LatitudeRef|Latitude|LongitudeRef|Longitude)|Image\\."
        "GPSTag) .*");
    std::erase_if(lines, [](const std::string& line) { return std::regex_match(line, written); });
    return lines;
}

bool includes(const std::set<std::string>& all, const std::set<std::string>& some) {
    // std::includes needs sorted ranges, which std::set iterates in, so this checks that some is a
    // subset of all.
    return std::includes(all.begin(), all.end(), some.begin(), some.end());
}

class GpsTagWriterTest : public ::testing::Test {
protected:
    fs::path copyFixture(const std::string& name) {
        // Only the file name is kept, so a fixture from exif_layouts lands directly in the test's
        // temporary folder.
        return test::copyPhotoFixture(dir_, name.c_str(), fs::path(name).filename().c_str());
    }
    // A fresh folder per test, so expectUntouched can count its entries.
    test::TempDir dir_;
};

class GpsTagWriterOnExif : public GpsTagWriterTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(GpsTagWriterOnExif, WritesTheFivePositionTagsAndChangesNothingElse) {
    const fs::path photo = copyFixture(GetParam());
    // Every reading is taken before the write, since the photo is changed in place.
    const std::string before = readFileBytes(photo);
    const auto tagsBefore = test::exiftoolTags(photo);
    const auto warningsBefore = test::exiftoolWarnings(photo);
    const test::Exiv2Reading exiv2Before = test::exiv2Reading(photo);
    const std::string thumbnailBefore = test::exiftoolBinary(photo, "ThumbnailImage");

    ASSERT_TRUE(writeGpsInfoToPicture(photo, kHarbourFix));

    const std::string after = readFileBytes(photo);
    const auto tagsAfter = test::exiftoolTags(photo);
    EXPECT_EQ(tagsAfter.at("GPS:GPSVersionID"), "2 2 0 0");
    EXPECT_EQ(tagsAfter.at("GPS:GPSLatitudeRef"), "N");
    EXPECT_EQ(tagsAfter.at("GPS:GPSLongitudeRef"), "E");
    EXPECT_EQ(test::exiftoolGpsRationals(photo).at("GPSLatitude"), kLatitudeRationals);
    EXPECT_EQ(test::exiftoolGpsRationals(photo).at("GPSLongitude"), kLongitudeRationals);
    // Apart from the written tags and the composites, exiftool must read the same tags with the
    // same values.
    EXPECT_EQ(unchangeableTags(tagsAfter), unchangeableTags(tagsBefore));
    EXPECT_EQ(test::exiftoolBinary(photo, "ThumbnailImage"), thumbnailBefore);
    EXPECT_EQ(test::imageDataAndTrailer(after), test::imageDataAndTrailer(before));
    // Image data, trailers and every segment but EXIF must be byte-identical, so only the EXIF
    // segment changed.
    EXPECT_EQ(test::withoutExifSegment(after), test::withoutExifSegment(before));
    // The warnings after must be a subset of those before: the write may clear warnings but add
    // none.
    EXPECT_TRUE(includes(warningsBefore, test::exiftoolWarnings(photo)));

    const test::Exiv2Reading exiv2After = test::exiv2Reading(photo);
    EXPECT_EQ(unchangeableExiv2Tags(exiv2After.tags), unchangeableExiv2Tags(exiv2Before.tags));
    // The same rule for exiv2's complaints on stderr.
    EXPECT_TRUE(includes(exiv2Before.complaints, exiv2After.complaints));
    // The references carry their NUL: count 2.
    for (const char* reference : {"GPSLatitudeRef", "GPSLongitudeRef"}) {
        // Exactly one exiv2 line per reference must show type Ascii with count 2.
        const std::regex countTwo(std::string("^Exif\\.GPSInfo\\.") + reference + " +Ascii +2 .*");
        EXPECT_EQ(std::count_if(
                      exiv2After.tags.begin(), exiv2After.tags.end(),
                      [&](const std::string& line) { return std::regex_match(line, countTwo); }),
                  1)
            << reference;
    }

    // A second write of the same position finds nothing to change.
    ASSERT_TRUE(writeGpsInfoToPicture(photo, kHarbourFix));
    EXPECT_EQ(readFileBytes(photo), after);
}

// Test names are the fixture stems, such as gps_partial for exif_layouts/gps_partial.jpg, so stems
// must stay unique across the list.
INSTANTIATE_TEST_SUITE_P(Fixtures, GpsTagWriterOnExif,
                         ::testing::Values("exif_le.jpg", "exif_be.jpg", "with_gps.jpg",
                                           "maker_note.jpg", "thumbnail.jpg", "zero_date.jpg",
                                           "no_date.jpg", "exif_layouts/maker_note_absolute.jpg",
                                           "exif_layouts/big_comment.jpg",
                                           "exif_layouts/gps_count1_refs.jpg",
                                           "exif_layouts/gps_partial.jpg"),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

TEST_F(GpsTagWriterTest, AMakerNoteThatPointsByAbsoluteOffsetsReadsAsBefore) {
    const fs::path photo = copyFixture("exif_layouts/maker_note_absolute.jpg");
    ASSERT_TRUE(writeGpsInfoToPicture(photo, kHarbourFix));
    const auto tags = test::exiftoolTags(photo);
    // Both values are read through the maker note after the write, so moving the bytes they lie in
    // would change what exiftool reads.
    EXPECT_EQ(tags.at("Sanyo:SoftwareVersion"), "Fixture firmware 1.02");
    EXPECT_EQ(tags.at("Sanyo:CameraID"), "CAMERA-ID-0042");
}

// The TIFF data of a JPEG's EXIF segment.
std::string tiffBlock(const std::string& jpeg) {
    const JpegExifScan scan = scanForExifSegment(jpeg, true);
    // EXPECT, not ASSERT, since gtest's ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(scan.status, JpegExifScan::Status::Found);
    return jpeg.substr(scan.exif.tiffBegin, scan.exif.tiffSize());
}

TEST_F(GpsTagWriterTest, EveryByteOfTheTiffBlockStaysWhereItWas) {
    struct Case {
        const char* photo;
        bool inPlace;
    };
    // inPlace marks fixtures whose TIFF block must keep its size; for the others it must grow.
    for (const Case& c : {Case{"exif_le.jpg", false}, Case{"exif_layouts/big_comment.jpg", false},
                          Case{"exif_layouts/gps_partial.jpg", false}, Case{"with_gps.jpg", true},
                          Case{"exif_layouts/gps_count1_refs.jpg", true}}) {
        const fs::path photo = copyFixture(c.photo);
        const std::string before = tiffBlock(readFileBytes(photo));
        ASSERT_TRUE(writeGpsInfoToPicture(photo, kHarbourFix)) << c.photo;
        const std::string after = tiffBlock(readFileBytes(photo));
        EXPECT_EQ(after.size() == before.size(), c.inPlace) << c.photo;
        // Only the header's IFD0 offset, IFD0's GPS pointer and the old GPS directory's entries
        // and coordinates may differ; everything else lies where it lay.
        const tiff::Structure old = tiff::readStructure(before);
        // Header bytes 4 to 8 hold the IFD0 offset, which changes when IFD0 is copied.
        std::vector<tiff::Span> mayChange = {{4, 8}};
        if (old.gps) {
            mayChange.push_back(old.gps->span());
            for (const tiff::Entry& entry : old.gps->entries) {
                mayChange.push_back(entry.value);
            }
            // IFD0's GPS pointer changes value when a new GPS directory is appended.
            mayChange.push_back(old.ifd0().find(tiff::kGpsPointerTag)->value);
        }
        // Bytes past before.size(), appended by the writer, are not checked here.
        for (std::size_t at = 0; at < before.size(); ++at) {
            const tiff::Span byte{at, at + 1};
            if (std::none_of(mayChange.begin(), mayChange.end(),
                             [&](const tiff::Span& span) { return span.overlaps(byte); })) {
                // ASSERT stops at the first moved byte instead of reporting every one after it.
                ASSERT_EQ(after[at], before[at]) << c.photo << " at " << at;
            }
        }
    }
}

TEST_F(GpsTagWriterTest, KeepsTheOtherGpsTagsOfATaggedPhotoAndInventsNone) {
    const fs::path tagged = copyFixture("with_gps.jpg");
    const fs::path untagged = copyFixture("exif_le.jpg");
    ASSERT_TRUE(writeGpsInfoToPicture(tagged, kHarbourFix));
    ASSERT_TRUE(writeGpsInfoToPicture(untagged, kHarbourFix));
    const auto taggedTags = test::exiftoolTags(tagged);
    // with_gps.jpg keeps its altitude, time stamp and processing method; exif_le.jpg, without GPS
    // tags, gains no altitude or time stamp.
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
    // The same copy is written on every pass, so each pass also checks that references already set
    // are replaced; lowercase and empty letters both give N and E.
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
    // An empty latitude field becomes zero in each part, still over 1000000, with N as reference.
    EXPECT_EQ(test::exiftoolGpsRationals(photo).at("GPSLatitude"), "0/1000000 0/1000000 0/1000000");
    EXPECT_EQ(test::exiftoolTags(photo).at("GPS:GPSLatitudeRef"), "N");
}

TEST_F(GpsTagWriterTest, LeavesPhotosWithoutExifAndMissingFilesAlone) {
    // A photo without EXIF and a PNG give false, not an exception, and keep every byte.
    for (const char* name : {"no_exif.jpg", "picture.png"}) {
        const fs::path photo = copyFixture(name);
        const std::string before = readFileBytes(photo);
        EXPECT_FALSE(writeGpsInfoToPicture(photo, kHarbourFix)) << name;
        EXPECT_EQ(readFileBytes(photo), before) << name;
    }
    // A missing file and a folder give false too.
    EXPECT_FALSE(writeGpsInfoToPicture(dir_ / "missing.jpg", kHarbourFix));
    EXPECT_FALSE(writeGpsInfoToPicture(dir_.path(), kHarbourFix));
}

TEST_F(GpsTagWriterTest, KeepsPermissionsAndFollowsSymbolicLinks) {
    const fs::path photo = copyFixture("exif_le.jpg");
    // Mode 0640 is set first, so a rewrite that gave the photo some other mode would show.
    fs::permissions(photo, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const fs::path link = dir_ / "link.jpg";
    fs::create_symlink(photo, link);
    // Writing through the link must change its target: the link stays a link and the tags are read
    // from photo.
    ASSERT_TRUE(writeGpsInfoToPicture(link, kHarbourFix));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::status(photo).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(test::exiftoolTags(photo).at("GPS:GPSLatitudeRef"), "N");
}

// Leaves the photo and its folder as they were: no half-written photo, no temporary file.
void expectUntouched(const fs::path& folder, const fs::path& photo, const std::string& before) {
    EXPECT_EQ(readFileBytes(photo), before);
    // The folder must hold a single entry, the photo, after the failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(GpsTagWriterTest, AFailedWriteReportsTheFileAndTheSystemReason) {
    const fs::path photo = copyFixture("exif_le.jpg");
    const std::string before = readFileBytes(photo);
    try {
        // limit lives only inside the try block, so expectUntouched afterwards runs without it;
        // the expected reason is EFBIG's text.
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
    // A process with effective user id 0 bypasses file permission checks, so the write would
    // succeed.
    if (geteuid() == 0) {
        GTEST_SKIP() << "a privileged user may write any file";
    }
    const fs::path photo = copyFixture("exif_le.jpg");
    const std::string before = readFileBytes(photo);
    // Owner read only: the expected reason is EACCES's text.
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
    // The TIFF block starts right after the six bytes of "Exif" and two NULs.
    const std::size_t tiff = bytes.find(std::string("Exif\0\0", 6)) + 6;
    bytes.replace(tiff, 4, "XX*\0");  // no byte order mark: not a TIFF header
    test::writeFileBytes(photo, bytes);
    // A header without byte order mark is a read error, not a refusal, and the file keeps the
    // damaged bytes.
    EXPECT_THROW(writeGpsInfoToPicture(photo, kHarbourFix), PhotoReadError);
    EXPECT_EQ(readFileBytes(photo), bytes);
}

// A fixture and the reason expected after the common message prefix.
struct RefusalCase {
    const char* photo;
    const char* reason;
};

class GpsTagWriterRefusal : public GpsTagWriterTest,
                            public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(GpsTagWriterRefusal, LeavesThePhotoByteForByteAndSaysWhy) {
    const fs::path photo = copyFixture(GetParam().photo);
    const std::string before = readFileBytes(photo);
    try {
        writeGpsInfoToPicture(photo, kHarbourFix);
        ADD_FAILURE() << "the photo was written";
    } catch (const PhotoRefusedError& error) {
        EXPECT_EQ(std::string(error.what()), "The GPS tags of \"" + photo.string() +
                                                 "\" were not written: " + GetParam().reason);
    }
    expectUntouched(dir_.path(), photo, before);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, GpsTagWriterRefusal,
    ::testing::Values(
        RefusalCase{"exif_layouts/full_block.jpg",
                    "its EXIF segment would grow to 65622 bytes, past the 65533 a JPEG segment "
                    "holds"},
        RefusalCase{"exif_layouts/bad_ifd_offset.jpg",
                    "its EXIF block is damaged: the offset 16776960 of IFD1 lies outside the "
                    "block of 124 bytes"}),
    [](const auto& info) { return fs::path(info.param.photo).stem().string(); });

// exif_le.jpg with a multi-picture index segment inserted before or after its EXIF segment.
std::string withPictureIndex(bool beforeExif) {
    const std::string jpeg = readFileBytes(test::dataDir() / "photos" / "exif_le.jpg");
    const JpegExifScan scan = scanForExifSegment(jpeg, true);
    // The segment's length counts itself and its 12 bytes: the signature and a TIFF header.
    const std::string index =
        std::string("\xFF\xE2\x00\x0E", 4) + std::string("MPF\0MM\0*\0\0\0\x08", 12);
    // Before puts the index at the EXIF segment's first byte, after at the byte past its end.
    const std::size_t at = beforeExif ? scan.exif.segmentBegin : scan.exif.segmentEnd;
    return jpeg.substr(0, at) + index + jpeg.substr(at);
}

TEST(JpegWithGpsPosition, RefusesToGrowAnExifSegmentAfterAPictureIndex) {
    const GpsPosition position = gpsPositionOfFix(kHarbourFix);
    // With the index before the EXIF segment the growth is refused; with it after, the write goes
    // ahead and the index must survive.
    EXPECT_THROW(jpegWithGpsPosition(withPictureIndex(true), position), PhotoRefusedError);
    const std::optional<std::string> after = jpegWithGpsPosition(withPictureIndex(false), position);
    ASSERT_TRUE(after);
    EXPECT_NE(after->find(std::string("MPF\0", 4)), std::string::npos);
}

TEST(JpegWithGpsPosition, GivesNothingForBytesWithoutExifAndFailsOnADamagedJpeg) {
    const GpsPosition position = gpsPositionOfFix(kHarbourFix);
    const fs::path photos = test::dataDir() / "photos";
    EXPECT_FALSE(jpegWithGpsPosition(readFileBytes(photos / "no_exif.jpg"), position));
    EXPECT_FALSE(jpegWithGpsPosition(readFileBytes(photos / "picture.png"), position));
    // Empty bytes give nothing, not an exception.
    EXPECT_FALSE(jpegWithGpsPosition("", position));
    try {
        jpegWithGpsPosition(readFileBytes(photos / "exif_layouts/truncated.jpg"), position);
        ADD_FAILURE() << "read a truncated JPEG";
    } catch (const PhotoReadError& error) {
        // jpegWithGpsPosition gives the bare reason; writeGpsInfoToPicture wraps it with the
        // photo's path, as the next test expects.
        EXPECT_EQ(std::string(error.what()), "the file ends inside its header segments");
    }
}

TEST_F(GpsTagWriterTest, ATruncatedJpegIsAReadErrorAndStaysAsItWas) {
    const fs::path photo = copyFixture("exif_layouts/truncated.jpg");
    const std::string before = readFileBytes(photo);
    try {
        writeGpsInfoToPicture(photo, kHarbourFix);
        ADD_FAILURE() << "wrote a truncated JPEG";
    } catch (const PhotoReadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot read photo \"" + photo.string() +
                      "\". It is not a readable JPEG: the file ends inside its header segments.");
    }
    expectUntouched(dir_.path(), photo, before);
}

TEST_F(GpsTagWriterTest, AFifoIsNeverOpened) {
    // Opening a FIFO for reading would wait for a writer forever.
    const fs::path fifo = dir_ / "pipe.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // writeGpsInfoToPicture gives false for the FIFO, while readPhotoExif throws
    // PhotoNotRegularError; neither may block.
    EXPECT_FALSE(writeGpsInfoToPicture(fifo, kHarbourFix));
    EXPECT_THROW(readPhotoExif(fifo), PhotoNotRegularError);
}

}  // namespace
}  // namespace corvane
