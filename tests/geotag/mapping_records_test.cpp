/*
 * Tests the edits that record a photo at a fix of the log store and tag the photo's file.
 * addPicturePath chooses the fix by capture time, addPicturePathManually uses the cursor's fix,
 * and deleteSingleMapping and deleteAllMapping clear records. The fixture loads a four-row log in
 * which rows 1 and 3 already hold records, and it copies photo fixtures into a temporary folder.
 * The tests check that a failed write or a refused photo leaves records and bytes as they were,
 * that folder length is counted in characters, and that isFileRecordedInView finds names
 * regardless of case or folder while following every edit.
 */
#include "geotag/mapping_records.h"

#include <gtest/gtest.h>

#include "exiftool_oracle.h"
#include "file_size_limit.h"
#include "geotag/gps_tag_writer.h"
#include "geotag_test_log.h"
#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::logTime;

constexpr const char* kLog =
    "2008/05/12 13:40:00,113.1,E,22.1,N,0,0,1,1,,,\n"
    "2008/05/12 13:45:10,113.9034,E,22.5431,N,0,0,1,1,/old,IMG_0001.JPG,\n"
    "2008/05/12 13:50:00,113.3,E,22.3,N,0,0,2,2,,,\n"
    "2008/05/12 13:55:00,113.4,W,22.4,S,0,0,2,2,/kept,kept.jpg,\n";

class MappingRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { test::assignLog(store_, kLog); }

    fs::path copyFixture(const char* name, const char* as) {
        return test::copyPhotoFixture(dir_, name, as);
    }
    // Returns the folder and file name recorded at a row of the view; two empty strings mean the
    // row holds no record.
    std::pair<std::string, std::string> recordAt(std::size_t row) const {
        return {store_.viewFix(row).path.str(), store_.viewFix(row).fileName.str()};
    }

    test::TempDir dir_;
    LogStore store_;
};

TEST_F(MappingRecordsTest, AddPicturePathRecordsAtTheChosenFixAndTagsThePhoto) {
    const fs::path photo = copyFixture("exif_le.jpg", "harbour.jpg");
    // The exact-time fix already holds a photo: its record is replaced.
    const FixChoice choice = addPicturePath(store_, photo, logTime("2008/05/12 13:45:10"));
    EXPECT_EQ(choice.kind, FixChoiceKind::ExactTime);
    EXPECT_EQ(store_.cursorRow(), 1u);
    EXPECT_EQ(recordAt(1),
              (std::pair<std::string, std::string>{dir_.path().string(), "harbour.jpg"}));
    // 22.5431 degrees is 22 degrees, 32 minutes (0.5431 × 60 = 32.586) and 35.16 seconds (0.586 ×
    // 60). Each part is written over a denominator of 1000000.
    EXPECT_EQ(test::exiftoolGpsRationals(photo).at("GPSLatitude"),
              "22000000/1000000 32000000/1000000 35160000/1000000");

    // Recording it again leaves one record with the same values.
    addPicturePath(store_, photo, logTime("2008/05/12 13:45:10"));
    EXPECT_EQ(recordAt(1),
              (std::pair<std::string, std::string>{dir_.path().string(), "harbour.jpg"}));
}

TEST_F(MappingRecordsTest, AddPicturePathWithoutAChoiceRecordsAndWritesNothing) {
    const fs::path photo = copyFixture("exif_le.jpg", "late.jpg");
    const std::string before = test::readFileBytes(photo);
    // The following fix holds a photo; the last fix is the candidate for a later time.
    EXPECT_EQ(addPicturePath(store_, photo, logTime("2008/05/12 13:50:30")).kind,
              FixChoiceKind::FixHoldsPhoto);
    EXPECT_EQ(addPicturePath(store_, photo, logTime("2008/05/12 14:00:00")).kind,
              FixChoiceKind::FixHoldsPhoto);
    // 12:40:00 is an hour before the first fix, which the window rejects, so no fix is chosen.
    EXPECT_EQ(addPicturePath(store_, photo, logTime("2008/05/12 12:40:00")).kind,
              FixChoiceKind::OutsideWindow);
    // None of the three calls wrote to the photo or replaced row 3's record.
    EXPECT_EQ(test::readFileBytes(photo), before);
    EXPECT_EQ(recordAt(3), (std::pair<std::string, std::string>{"/kept", "kept.jpg"}));
}

TEST_F(MappingRecordsTest, APhotoThatCannotBeWrittenIsNotRecorded) {
    const fs::path photo = copyFixture("exif_le.jpg", "stuck.jpg");
    {
        const test::FileSizeLimit limit(100);
        // With the limit in place, writing the tags fails, and addPicturePath throws without
        // recording.
        EXPECT_THROW(addPicturePath(store_, photo, logTime("2008/05/12 13:40:00")),
                     PhotoWriteError);
        // A record of another photo at the chosen fix stays as it was.
        EXPECT_THROW(addPicturePath(store_, photo, logTime("2008/05/12 13:45:10")),
                     PhotoWriteError);
    }
    // The cursor still ends on row 1, the fix chosen by the second call, even though neither call
    // recorded anything.
    EXPECT_EQ(store_.cursorRow(), 1u);
    EXPECT_EQ(recordAt(0), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(recordAt(1), (std::pair<std::string, std::string>{"/old", "IMG_0001.JPG"}));
}

TEST_F(MappingRecordsTest, ManualMappingRecordsAtTheCursorWhateverTheTime) {
    const fs::path photo = copyFixture("no_exif.jpg", "plain.jpg");
    const std::string before = test::readFileBytes(photo);
    store_.moveTo(3);
    // False goes with leaving the photo's bytes unchanged, since this fixture carries no EXIF to
    // tag, yet the record is still made at the cursor's row 3.
    EXPECT_FALSE(addPicturePathManually(store_, photo));
    EXPECT_EQ(recordAt(3),
              (std::pair<std::string, std::string>{dir_.path().string(), "plain.jpg"}));
    EXPECT_EQ(test::readFileBytes(photo), before);

    const fs::path tagged = copyFixture("exif_be.jpg", "tagged.jpg");
    EXPECT_TRUE(addPicturePathManually(store_, tagged));
    const auto tags = test::exiftoolTags(tagged);
    // Row 3 lies west and south, so the reference tags come out S and W.
    EXPECT_EQ(tags.at("GPS:GPSLatitudeRef"), "S");
    EXPECT_EQ(tags.at("GPS:GPSLongitudeRef"), "W");
}

TEST_F(MappingRecordsTest, AManualMappingWhosePhotoCannotBeTaggedRecordsNothing) {
    const fs::path damaged = copyFixture("exif_layouts/bad_ifd_offset.jpg", "damaged.jpg");
    const std::string before = test::readFileBytes(damaged);
    store_.moveTo(1);
    // The refusal throws before any record is made, so row 1 keeps its old record and the file
    // keeps its bytes.
    EXPECT_THROW(addPicturePathManually(store_, damaged), PhotoRefusedError);
    EXPECT_EQ(recordAt(1), (std::pair<std::string, std::string>{"/old", "IMG_0001.JPG"}));
    EXPECT_EQ(test::readFileBytes(damaged), before);
}

TEST_F(MappingRecordsTest, PathsAreHeldInFullOrRefused) {
    EXPECT_EQ(photoRecordOf("/photo.jpg").folder, "/");
    const std::string longest(256, 'd');
    // This folder is a slash plus 255 letters, 256 characters in all, which is the most accepted.
    EXPECT_EQ(photoRecordOf("/" + longest.substr(1) + "/a.jpg").folder.size(), 256u);
    // Characters, not bytes, are what the field counts.
    std::string wide = "/";
    for (int i = 0; i < 255; ++i) {
        wide += "\xC3\xA9";
    }
    // A slash plus 255 two-byte characters makes 256 characters in 511 bytes, which is still
    // accepted.
    EXPECT_NO_THROW(photoRecordOf(wide + "/a.jpg"));
    // One more letter gives 257 characters, which both calls refuse before touching row 0.
    const fs::path tooLong = "/" + longest + "/a.jpg";
    store_.moveTo(0);
    EXPECT_THROW(addPicturePath(store_, tooLong, logTime("2008/05/12 13:40:00")), PhotoPathError);
    EXPECT_THROW(addPicturePathManually(store_, tooLong), PhotoPathError);
    EXPECT_EQ(recordAt(0), (std::pair<std::string, std::string>{"", ""}));
}

TEST_F(MappingRecordsTest, FindsARecordedFileNameIgnoringCaseAndFolder) {
    store_.moveTo(0);
    EXPECT_TRUE(isFileRecordedInView(store_, "/somewhere/else/img_0001.jpg"));
    // A hit moves the cursor to the row that holds the name; the misses below leave it there.
    EXPECT_EQ(store_.cursorRow(), 1u);
    EXPECT_FALSE(isFileRecordedInView(store_, "/old/IMG_0002.JPG"));
    // A path with no file name matches nothing.
    EXPECT_FALSE(isFileRecordedInView(store_, "/old/"));
    EXPECT_EQ(store_.cursorRow(), 1u);
}

TEST_F(MappingRecordsTest, TheLookUpFollowsRecordsAndDeletions) {
    // The first look-up builds the store's index of names; every later change must reach it.
    EXPECT_TRUE(isFileRecordedInView(store_, "/x/KEPT.JPG"));
    const fs::path photo = copyFixture("exif_le.jpg", "new.jpg");
    // 13:50:00 is row 2's own second, so new.jpg is recorded there, and the index built above must
    // learn of it.
    addPicturePath(store_, photo, logTime("2008/05/12 13:50:00"));
    store_.moveTo(0);
    EXPECT_TRUE(isFileRecordedInView(store_, "/x/NEW.jpg"));
    EXPECT_EQ(store_.cursorRow(), 2u);

    // The look-up left the cursor on row 2, so this clears new.jpg's record.
    deleteSingleMapping(store_);
    EXPECT_FALSE(isFileRecordedInView(store_, photo));

    store_.moveTo(0);
    EXPECT_TRUE(addPicturePathManually(store_, photo));
    store_.setFilterPredicate([](const TrackPoint& fix) { return fix.journeyIndex == 1; });
    // Only journey-1 rows remain in view for the clear below.
    store_.filterOn();
    deleteAllMapping(store_);
    for (const char* name : {"new.jpg", "IMG_0001.JPG", "kept.jpg"}) {
        EXPECT_FALSE(isFileRecordedInView(store_, name)) << name;
    }
    // The fix the filter hid keeps its record, and is found once the view shows it again.
    store_.filterOff();
    EXPECT_TRUE(isFileRecordedInView(store_, "kept.jpg"));
    EXPECT_EQ(store_.cursorRow(), 3u);
    // The manual record of new.jpg at row 0 was cleared with the rest of the view.
    EXPECT_FALSE(isFileRecordedInView(store_, "new.jpg"));
}

TEST_F(MappingRecordsTest, DeleteSingleMappingClearsOnlyTheCursorsFix) {
    store_.moveTo(1);
    deleteSingleMapping(store_);
    EXPECT_EQ(recordAt(1), (std::pair<std::string, std::string>{"", ""}));
    EXPECT_EQ(recordAt(3), (std::pair<std::string, std::string>{"/kept", "kept.jpg"}));
    EXPECT_NO_THROW(deleteSingleMapping(store_));  // no record: no edit
}

TEST_F(MappingRecordsTest, DeleteAllMappingClearsTheViewOnlyAndKeepsTheCursor) {
    store_.setFilterPredicate([](const TrackPoint& fix) { return fix.journeyIndex == 1; });
    store_.filterOn();
    store_.moveTo(1);
    deleteAllMapping(store_);
    // The cursor stays at 1 and the display is no longer suspended once the clear returns.
    EXPECT_EQ(store_.cursorRow(), 1u);
    EXPECT_FALSE(store_.displaySuspended());
    store_.filterOff();
    EXPECT_EQ(recordAt(1), (std::pair<std::string, std::string>{"", ""}));
    // Row 3 was filtered out during the clear, so its record survives.
    EXPECT_EQ(recordAt(3), (std::pair<std::string, std::string>{"/kept", "kept.jpg"}));
}

}  // namespace
}  // namespace corvane
