/*
 * Exercises the data module's photo geotagging. It stores and reloads the camera clock offset,
 * maximum gap and interpolation settings, previews a matching plan without touching any photo, and
 * writes a chosen part of that plan. It also derives the clock offset from one photo paired with
 * the cursor's fix. The fixture writes a four-fix log as the start log before creating the module,
 * so each test begins with that log loaded. Photo fixtures are copied to new names so that writes
 * never reach the shared files.
 */
#include <gtest/gtest.h>

#include "geotag/camera_offset.h"
#include "geotag/capture_time.h"
#include "tdm_kestor.h"
#include "test_paths.h"

namespace corvane::app {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::TempDir;
using test::writeFileBytes;

// The key the module keeps its values under; writing to it directly gives a start the values an
// earlier run would have left.
const QString kKey = QStringLiteral("\\Software\\Corvane");

// Rows 0 to 3 lie at 13:40:00, 13:45:10, 13:52:00 and 14:05:00, and the last already names a
// photo, other.jpg.
constexpr const char* kLog =
    "2008/05/12 13:40:00,113.1,E,22.1,N,0,0,1,1,,,\r\n"
    "2008/05/12 13:45:10,113.9034,E,22.5431,N,0,0,1,1,,,\r\n"
    "2008/05/12 13:52:00,113.3,E,22.3,N,0,0,1,1,,,\r\n"
    "2008/05/12 14:05:00,113.4,E,22.4,N,0,0,1,1,/elsewhere,other.jpg,\r\n";

// A data module started in a fresh folder, with photos copied into it from the fixtures.
class DataModulePhotosTest : public ::testing::Test {
protected:
    DataModulePhotosTest() {
        fs::create_directory(dir_ / "work");
        writeFileBytes(dir_ / "work/gps_log.nav", kLog);
        module_ = std::make_unique<TdmKestor>(environment());
        module_->DataModuleCreate();
    }

    // Built anew for each module, so a second module in the same test reads and writes the same
    // settings file.
    TdmKestor::Environment environment() const {
        TdmKestor::Environment env;
        env.workingDirectory = dir_ / "work";
        env.settingsFile = QString::fromStdString((dir_ / "settings.json").string());
        env.viewerPaths = {QString::fromStdString((dir_ / "viewer").string())};
        return env;
    }

    QString photo(const char* fixture, const char* as) {
        fs::copy_file(test::dataDir() / "photos" / fixture, dir_ / as);
        return QString::fromStdString((dir_ / as).string());
    }

    TempDir dir_;
    std::unique_ptr<TdmKestor> module_;
};

TEST_F(DataModulePhotosTest, MatchingSettingsAreKeptBetweenRuns) {
    EXPECT_EQ(module_->CameraClockOffset, 0);
    EXPECT_EQ(module_->PhotoMaxGap, 60);
    EXPECT_FALSE(module_->PhotoInterpolation);
    module_->SavePhotoMatchingSettings(-3750, 15, true);
    EXPECT_FALSE(module_->FRegistry()->currentKey());

    TdmKestor next(environment());
    next.DataModuleCreate();
    EXPECT_EQ(next.CameraClockOffset, -3750);
    EXPECT_EQ(next.PhotoMaxGap, 15);
    EXPECT_TRUE(next.PhotoInterpolation);
    const GeotagOptions options = next.PhotoMatchingOptions();
    EXPECT_EQ(options.cameraOffsetSeconds, -3750);
    // PhotoMaxGap is held in minutes and the options carry seconds: 15 × 60 = 900.
    EXPECT_EQ(options.maxGapSeconds, 900);
    EXPECT_TRUE(options.interpolate);
}

TEST_F(DataModulePhotosTest, StoredValuesOutOfRangeAreNotRead) {
    {
        // The store lives only in this block, so it is gone before the module opens the same file.
        SettingsStore store(environment().settingsFile);
        ASSERT_TRUE(store.openKey(kKey, true));
        store.writeInteger("CameraClockOffset", kLargestCameraOffsetSeconds + 1);
        store.writeInteger("PhotoMaxGap", -1);
    }
    TdmKestor next(environment());
    next.DataModuleCreate();
    // Both values are dropped and the defaults stay: no offset and a 60-minute gap.
    EXPECT_EQ(next.CameraClockOffset, 0);
    EXPECT_EQ(next.PhotoMaxGap, 60);
}

TEST_F(DataModulePhotosTest, APreviewWithTheOffsetWritesNothingAndTheWriteFollowsIt) {
    // exif_le.jpg was taken at 13:45:10 on a clock 90 s behind the logger's.
    module_->CameraClockOffset = 90;
    const QStringList photos = {photo("exif_le.jpg", "a.jpg"), photo("no_exif.jpg", "b.jpg"),
                                photo("exif_be.jpg", "c.jpg")};
    const std::string before = readFileBytes(photos[0].toStdString());
    // The cursor is parked on row 3 so the check below can show that planning leaves it there.
    module_->CDSKestor.moveTo(3);
    // The flag lets the run go on; the plan clears it when done, and a false flag gives no plan.
    module_->FPhotoMappingActive = true;
    std::size_t lastProgress = 0;
    // The callback gets the count done and the total; its last call reports all three photos.
    const auto plan = module_->PlanPhotoGPSMapping(
        photos, [&](std::size_t done, std::size_t) { lastProgress = done; });
    EXPECT_FALSE(module_->FPhotoMappingActive);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 3u);
    EXPECT_EQ(lastProgress, 3u);
    EXPECT_EQ((*plan)[0].outcome, PhotoOutcome::Mapped);
    EXPECT_EQ((*plan)[0].row, 2u);
    // 13:45:10 plus the 90 s offset is 13:46:40, and the 13:52:00 fix on row 2 lies 320 s later.
    EXPECT_EQ((*plan)[0].gapSeconds(), 320);
    EXPECT_EQ((*plan)[1].outcome, PhotoOutcome::NoExif);
    // 13:50:00 plus 90 s follows 13:52:00, and the view's record there does not count: the run
    // clears the mappings first.
    EXPECT_EQ((*plan)[2].outcome, PhotoOutcome::FixHoldsPhoto);
    EXPECT_EQ(readFileBytes(photos[0].toStdString()), before);
    EXPECT_EQ(module_->CDSKestor.cursorRow(), 3u);
    // The preview leaves the view's existing mapping on row 3 in place.
    EXPECT_EQ(module_->CDSKestor.viewFix(3).fileName, "other.jpg");

    // The write runs on a view without mappings, the same view the plan was made for.
    module_->DeleteAllMapping();
    module_->FPhotoMappingActive = true;
    // Only a.jpg's entry is written, and both callbacks may be null.
    const PhotoMappingRun run =
        module_->WritePlannedPhotoGPSMapping({(*plan)[0]}, nullptr, nullptr);
    EXPECT_FALSE(module_->FPhotoMappingActive);
    ASSERT_EQ(run.results.size(), 1u);
    EXPECT_EQ(run.results[0].outcome, PhotoOutcome::Mapped);
    EXPECT_EQ(module_->CDSKestor.viewFix(2).fileName, "a.jpg");
    // Unlike the preview, the write changes a.jpg's bytes.
    EXPECT_NE(readFileBytes(photos[0].toStdString()), before);
}

TEST_F(DataModulePhotosTest, ACancelledPreviewGivesNoPlan) {
    module_->FPhotoMappingActive = false;
    EXPECT_EQ(module_->PlanPhotoGPSMapping({photo("exif_le.jpg", "a.jpg")}, nullptr), std::nullopt);
}

TEST_F(DataModulePhotosTest, SynchronisingFromAPhotoSetsAndStoresTheOffset) {
    // exif_le.jpg was taken at 13:45:10 by its clock; the user pairs it with the 13:52:00 fix.
    module_->CDSKestor.moveTo(2);
    // Row 2 is 13:52:00, and 13:52:00 minus the photo's 13:45:10 gives 410 s.
    EXPECT_EQ(module_->SynchroniseCameraClock(photo("exif_le.jpg", "a.jpg")), 410);
    EXPECT_EQ(module_->CameraClockOffset, 410);
    // A fresh module reads the offset back, so synchronising also stored it.
    TdmKestor next(environment());
    next.DataModuleCreate();
    EXPECT_EQ(next.CameraClockOffset, 410);

    // A photo without a capture time, or none at all, changes nothing.
    EXPECT_THROW(module_->SynchroniseCameraClock(photo("no_exif.jpg", "b.jpg")),
                 InvalidCaptureTimeError);
    EXPECT_THROW(module_->SynchroniseCameraClock(photo("zero_date.jpg", "c.jpg")),
                 InvalidCaptureTimeError);
    // A DNG fixture saved under a .jpg name throws as well.
    EXPECT_THROW(module_->SynchroniseCameraClock(photo("raw/dated.dng", "d.jpg")),
                 InvalidCaptureTimeError);
    EXPECT_EQ(module_->CameraClockOffset, 410);
    // A RAW photo is read through its sidecar-only format.
    module_->CDSKestor.moveTo(0);
    // Row 0 is 13:40:00, so an offset of -600 s puts this photo's capture time at 13:50:00.
    EXPECT_EQ(module_->SynchroniseCameraClock(photo("raw/dated.cr2", "e.cr2")), -600);
}

}  // namespace
}  // namespace corvane::app
