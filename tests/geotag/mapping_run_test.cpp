/*
 * Tests mapPhotos and mapSinglePhoto end to end, using real photo copies in a temporary folder and
 * a LogStore loaded with test::kAfternoonLog. Each test copies fixtures under new names and runs
 * the mapping. It then checks the per-photo results in input order, the progress and per-result
 * callbacks, which fixes the store now names, and the bytes or tags of the files afterwards. The
 * fixture's active_ flag starts true and serves as the cancel switch. Tests that cancel flip it
 * from inside the progress callback.
 */
#include "geotag/mapping_run.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <atomic>
#include <utility>
#include <vector>

#include "exiftool_oracle.h"
#include "file_size_limit.h"
#include "geotag_test_log.h"
#include "test_paths.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::logTime;

class MappingRunTest : public ::testing::Test {
protected:
    // Every test starts from the same log, so the row numbers in the expectations always refer to
    // the same fixes.
    void SetUp() override { test::assignLog(store_, test::kAfternoonLog); }

    fs::path copyFixture(const char* name, const char* as) {
        return test::copyPhotoFixture(dir_, name, as);
    }

    test::TempDir dir_;
    LogStore store_;
    // The run polls this flag and goes on to the next photo only while it stays true.
    std::atomic<bool> active_{true};
};

// One row of the first test's table. row stays empty when no fix was chosen. message defaults to
// empty, which is what every outcome without its own text must report.
struct Expected {
    const char* photo;
    PhotoOutcome outcome;
    std::optional<std::size_t> row;
    const char* message = "";
};

TEST_F(MappingRunTest, NamesAnOutcomeForEveryPhotoAndNeverStopsAtABadOne) {
    // The letter prefix of each new name sets its place in the input order. exif_le.jpg is copied
    // twice, so OTHER.JPG shares a_exact.jpg's capture time yet is expected at a different row.
    const std::vector<std::pair<const char*, const char*>> fixtures = {
        {"exif_le.jpg", "a_exact.jpg"},     {"zero_date.jpg", "b_zero.jpg"},
        {"exif_be.jpg", "c_following.jpg"}, {"with_gps.jpg", "d_taken.jpg"},
        {"maker_note.jpg", "e_far.jpg"},    {"thumbnail.jpg", "f_after.jpg"},
        {"no_date.jpg", "g_nodate.jpg"},    {"no_exif.jpg", "h_noexif.jpg"},
        {"picture.png", "i_picture.png"},   {"exif_le.jpg", "OTHER.JPG"}};
    std::vector<fs::path> photos;
    for (const auto& [fixture, name] : fixtures) {
        photos.push_back(copyFixture(fixture, name));
    }
    // This path is added without copying anything, so the run meets a file that does not exist and
    // must report it rather than stop.
    photos.push_back(dir_ / "j_missing.jpg");

    std::vector<std::size_t> progress;
    const PhotoMappingRun run =
        mapPhotos(store_, photos, active_, [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, photos.size());
            progress.push_back(done);
        });

    // OTHER.JPG is expected as already recorded at row 3, whose fix names other.jpg, although its
    // capture time equals a_exact.jpg's (row 1). So the recorded name, compared without regard to
    // case, decides its outcome. e_far lies outside the window of row 4 and gets no tags, while
    // f_after maps to that same row.
    const std::vector<Expected> expected = {
        {"a_exact.jpg", PhotoOutcome::Mapped, 1},
        {"b_zero.jpg",
         PhotoOutcome::NoCaptureTime,
         {},
         "'0000:00:00 00:00:00' is not a valid date and time"},
        {"c_following.jpg", PhotoOutcome::Mapped, 2},
        {"d_taken.jpg", PhotoOutcome::FixHoldsPhoto, 3},
        {"e_far.jpg", PhotoOutcome::OutsideWindow, 4},
        {"f_after.jpg", PhotoOutcome::Mapped, 4},
        {"g_nodate.jpg", PhotoOutcome::NoCaptureTime, {}, "it has no DateTimeOriginal tag"},
        {"h_noexif.jpg", PhotoOutcome::NoExif, {}},
        {"i_picture.png", PhotoOutcome::NoExif, {}},
        {"OTHER.JPG", PhotoOutcome::AlreadyRecorded, 3},
        {"j_missing.jpg", PhotoOutcome::ReadFailed, {}},
    };
    ASSERT_EQ(run.results.size(), expected.size());
    EXPECT_FALSE(run.cancelled);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const PhotoMappingResult& result = run.results[i];
        EXPECT_EQ(result.photo.filename(), expected[i].photo);
        EXPECT_EQ(result.outcome, expected[i].outcome) << expected[i].photo;
        EXPECT_EQ(result.row, expected[i].row) << expected[i].photo;
        // A ReadFailed message holds a system error string, so it is checked further down by
        // searching for the ENOENT text.
        if (result.outcome != PhotoOutcome::ReadFailed) {
            EXPECT_EQ(result.message, expected[i].message) << expected[i].photo;
        }
    }
    EXPECT_NE(run.results.back().message.find(std::strerror(ENOENT)), std::string::npos);
    // The result carries both the photo's capture time and the time of the fix it matched, here
    // two minutes apart.
    EXPECT_EQ(run.results[2].captureTime, logTime("2008/05/12 13:50:00"));
    EXPECT_EQ(run.results[2].fixTime, logTime("2008/05/12 13:52:00"));

    // There is one progress call per photo, counting from 1 to 11 with no gaps.
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(store_.viewFix(1).fileName, "a_exact.jpg");
    EXPECT_EQ(store_.viewFix(2).fileName, "c_following.jpg");
    EXPECT_EQ(store_.viewFix(4).fileName, "f_after.jpg");
    // The store keeps the name as the log recorded it, in lowercase, not as OTHER.JPG.
    EXPECT_EQ(store_.viewFix(3).fileName, "other.jpg");
    // exiftool reads the written tags back independently of the code under test.
    EXPECT_EQ(test::exiftoolTags(dir_ / "f_after.jpg").at("GPS:GPSLatitude"), "22.5");
    EXPECT_EQ(test::exiftoolTags(dir_ / "e_far.jpg").count("GPS:GPSLatitude"), 0u);
    // However the photos end, the run must not leave the store's display suspended.
    EXPECT_FALSE(store_.displaySuspended());
}

TEST_F(MappingRunTest, StopsBeforeTheNextPhotoOnceCancelled) {
    const std::vector<fs::path> photos = {copyFixture("exif_le.jpg", "1.jpg"),
                                          copyFixture("exif_be.jpg", "2.jpg"),
                                          copyFixture("thumbnail.jpg", "3.jpg")};
    const std::string untouched = test::readFileBytes(photos[2]);
    // Clearing active_ after the second photo must stop the run before the third photo is opened.
    const PhotoMappingRun run = mapPhotos(store_, photos, active_, [&](std::size_t done, auto) {
        if (done == 2) {
            active_ = false;
        }
    });
    EXPECT_TRUE(run.cancelled);
    ASSERT_EQ(run.results.size(), 2u);
    EXPECT_EQ(run.results[1].outcome, PhotoOutcome::Mapped);
    // The third photo is byte-for-byte unchanged, and row 4, where it would have gone, names
    // nothing.
    EXPECT_EQ(test::readFileBytes(photos[2]), untouched);
    EXPECT_TRUE(store_.viewFix(4).fileName.empty());
    EXPECT_FALSE(store_.displaySuspended());
}

TEST_F(MappingRunTest, AWriteFailureRecordsNothingAndTheRunGoesOn) {
    const std::vector<fs::path> photos = {copyFixture("exif_le.jpg", "stuck.jpg"),
                                          copyFixture("no_exif.jpg", "next.jpg")};
    PhotoMappingRun run;
    {
        // The limit lasts only for this block. The write fails inside the run, and the limit is
        // gone again before the checks.
        const test::FileSizeLimit limit(100);
        run = mapPhotos(store_, photos, active_, nullptr);
    }
    ASSERT_EQ(run.results.size(), 2u);
    EXPECT_EQ(run.results[0].outcome, PhotoOutcome::WriteFailed);
    // The failed photo still reports the row it matched, but the store does not record it there.
    EXPECT_EQ(run.results[0].row, 1u);
    EXPECT_EQ(run.results[0].message, "Cannot create file \"" + photos[0].string() + "\". " +
                                          std::strerror(EFBIG) + "; the photo was not recorded");
    EXPECT_TRUE(store_.viewFix(1).fileName.empty());
    EXPECT_EQ(run.results[1].outcome, PhotoOutcome::NoExif);
}

TEST_F(MappingRunTest, RefusesWhatCannotTakeTheTagsUnharmedAndRecordsNothing) {
    const std::vector<fs::path> photos = {
        copyFixture("exif_layouts/bad_ifd_offset.jpg", "broken.jpg"),
        copyFixture("exif_layouts/full_block.jpg", "full.jpg")};
    const std::string brokenBefore = test::readFileBytes(photos[0]);
    const std::string fullBefore = test::readFileBytes(photos[1]);
    ::testing::internal::CaptureStderr();
    // Both photos are refused before anything is written. The first has a damaged EXIF directory,
    // and the second would need a bigger EXIF segment than a JPEG segment holds.
    const PhotoMappingRun run = mapPhotos(store_, photos, active_, nullptr);
    // The library's complaints go with the photo's outcome, not to the terminal.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    ASSERT_EQ(run.results.size(), 2u);
    for (const PhotoMappingResult& result : run.results) {
        EXPECT_EQ(result.outcome, PhotoOutcome::Refused) << result.photo;
        // Row 1 is the match each photo would have taken; nothing is recorded there.
        EXPECT_EQ(result.row, 1u) << result.photo;
    }
    EXPECT_EQ(run.results[0].message,
              "The GPS tags of \"" + photos[0].string() +
                  "\" were not written: its EXIF block is damaged: the offset 16776960 of IFD1 "
                  "lies outside the block of 124 bytes; the photo was not recorded; exiv2 error: "
                  "Directory Image: Next pointer is out of bounds; ignored.");
    EXPECT_EQ(run.results[1].message,
              "The GPS tags of \"" + photos[1].string() +
                  "\" were not written: its EXIF segment would grow to 65622 bytes, past the "
                  "65533 a JPEG segment holds; the photo was not recorded");
    EXPECT_TRUE(store_.viewFix(1).fileName.empty());
    EXPECT_EQ(test::readFileBytes(photos[0]), brokenBefore);
    EXPECT_EQ(test::readFileBytes(photos[1]), fullBefore);
}

TEST_F(MappingRunTest, SkipsWhatIsNoRegularFileAndFailsADamagedJpeg) {
    const fs::path fifo = dir_ / "a_pipe.jpg";
    // A FIFO named like a JPEG must be reported as not a regular file rather than read.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const fs::path folder = dir_ / "b_folder.jpg";
    fs::create_directory(folder);
    const fs::path cut = copyFixture("exif_layouts/truncated.jpg", "c_cut.jpg");

    const PhotoMappingRun run = mapPhotos(store_, {fifo, folder, cut}, active_, nullptr);
    ASSERT_EQ(run.results.size(), 3u);
    EXPECT_EQ(run.results[0].outcome, PhotoOutcome::NotRegularFile);
    EXPECT_EQ(run.results[1].outcome, PhotoOutcome::NotRegularFile);
    // A skipped non-regular file carries no message.
    EXPECT_EQ(run.results[0].message, "");
    // A JPEG cut short inside its headers is a read failure, not a photo without EXIF.
    EXPECT_EQ(run.results[2].outcome, PhotoOutcome::ReadFailed);
    EXPECT_EQ(run.results[2].message,
              "Cannot read photo \"" + cut.string() +
                  "\". It is not a readable JPEG: the file ends inside its header segments.");
}

TEST_F(MappingRunTest, TellsEachResultBeforeTheNextPhotoIsBegun) {
    const std::vector<fs::path> photos = {copyFixture("exif_le.jpg", "1.jpg"),
                                          copyFixture("exif_be.jpg", "2.jpg")};
    const std::string secondBefore = test::readFileBytes(photos[1]);
    std::vector<std::pair<PhotoOutcome, bool>> heard;
    // The fifth argument is called once per result. It compares the second photo's bytes to learn
    // whether that photo has been touched yet.
    mapPhotos(store_, photos, active_, nullptr, [&](const PhotoMappingResult& result) {
        heard.emplace_back(result.outcome, test::readFileBytes(photos[1]) == secondBefore);
    });
    // The first report still sees photo 2 unchanged, so each result is delivered before the next
    // photo is begun.
    EXPECT_EQ(heard, (std::vector<std::pair<PhotoOutcome, bool>>{{PhotoOutcome::Mapped, true},
                                                                 {PhotoOutcome::Mapped, false}}));
}

TEST_F(MappingRunTest, SingleMappingLeavesAPhotoAlreadyRecordedInTheSpanAlone) {
    const fs::path photo = copyFixture("exif_le.jpg", "other.jpg");
    const std::string before = test::readFileBytes(photo);
    // other.jpg is already named at row 3, so mapping it alone only moves the cursor there.
    const PhotoMappingResult result = mapSinglePhoto(store_, photo);
    EXPECT_EQ(result.outcome, PhotoOutcome::AlreadyRecorded);
    EXPECT_EQ(store_.cursorRow(), 3u);
    EXPECT_EQ(test::readFileBytes(photo), before);
    // No tags are written into the photo, and row 1, which its capture time matched in the first
    // test, stays empty.
    EXPECT_TRUE(store_.viewFix(1).fileName.empty());
}

TEST(PhotoOutcomeText, NamesEveryOutcome) {
    EXPECT_EQ(photoOutcomeText(PhotoOutcome::Mapped), "mapped");
    // The window named in the text is 60 minutes.
    EXPECT_EQ(photoOutcomeText(PhotoOutcome::OutsideWindow), "outside 60 minutes");
    EXPECT_EQ(photoOutcomeText(PhotoOutcome::FixHoldsPhoto), "fix already holds a photo");
    EXPECT_EQ(photoOutcomeText(PhotoOutcome::NotRegularFile), "not a regular file");
}

}  // namespace
}  // namespace corvane
