/*
 * Tests mapping into XMP sidecars, interpolation, two-step planning and writing, and capture
 * reading on several threads, all against a four-fix log. RAW photos get a sidecar beside them and
 * their own bytes stay unchanged. Options can name sidecars by base name and send JPEG tags to
 * sidecars too. readPhotoCaptures, then planMapping, then writePlannedPhotos split one run into
 * reading, matching and writing. The writing step refuses a plan made against a view of the log
 * that has since changed. exiftool reads back every position written.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "exiftool_oracle.h"
#include "geotag/mapping_plan.h"
#include "geotag/mapping_records.h"
#include "geotag/mapping_run.h"
#include "geotag_test_log.h"
#include "tracklog/log_filter.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The fixes are rows 0 to 3. Row 2 lies in the southern and western hemispheres, so its signs show
// in the written tags. Row 3 lies more than an hour after the rest.
constexpr const char* kLog =
    "2008/05/12 13:40:00,113.1,E,22.1,N,0,0,1,1,,,\n"
    "2008/05/12 13:45:10,113.9034,E,22.5431,N,0,0,1,1,,,\n"
    "2008/05/12 13:52:00,113.3,W,22.3,S,0,0,1,1,,,\n"
    "2008/05/12 15:15:00,113.5,E,22.5,N,0,0,1,1,,,\n";

class SidecarMappingTest : public ::testing::Test {
protected:
    void SetUp() override { test::assignLog(store_, kLog); }

    fs::path copyRaw(const char* name, const char* as) {
        fs::copy_file(test::dataDir() / "photos" / "raw" / name, dir_ / as);
        return dir_ / as;
    }
    fs::path copyPhoto(const char* name, const char* as) {
        return test::copyPhotoFixture(dir_, name, as);
    }
    // Reads the written position back through exiftool under the given tag group and compares
    // within 1e-6 degrees.
    static void expectPosition(const fs::path& file, const char* group, double latitude,
                               double longitude) {
        const auto tags = test::exiftoolTags(file);
        EXPECT_NEAR(test::exiftoolNumber(tags, std::string(group) + ":GPSLatitude"), latitude, 1e-6)
            << file;
        EXPECT_NEAR(test::exiftoolNumber(tags, std::string(group) + ":GPSLongitude"), longitude,
                    1e-6)
            << file;
    }

    test::TempDir dir_;
    LogStore store_;
    std::atomic<bool> active_{true};
};

TEST_F(SidecarMappingTest, RawPhotosAreTaggedInSidecarsAndNeverWritten) {
    const std::vector<fs::path> photos = {
        copyRaw("dated.dng", "a.dng"), copyRaw("dated.cr2", "b.CR2"),
        copyRaw("no_date.nef", "c.nef"), copyRaw("unread.x3f", "d.x3f")};
    std::vector<std::string> before;
    for (const fs::path& photo : photos) {
        before.push_back(test::readFileBytes(photo));
    }
    // exiftool's view of the DNG is kept, to show later that mapping added no tags to the photo
    // itself.
    const auto exiftoolBefore = test::exiftoolTags(photos[0]);

    const PhotoMappingRun run = mapPhotos(store_, photos, active_, nullptr);

    ASSERT_EQ(run.results.size(), 4u);
    EXPECT_EQ(run.results[0].outcome, PhotoOutcome::Mapped);
    // The DNG, taken at 13:45:10, matches row 1 exactly. The CR2, taken at 13:50:00, is nearer row
    // 2 at 13:52:00 than row 1.
    EXPECT_EQ(run.results[0].row, 1u);
    EXPECT_EQ(run.results[0].sidecar, dir_ / "a.dng.xmp");
    EXPECT_EQ(run.results[1].outcome, PhotoOutcome::Mapped);
    EXPECT_EQ(run.results[1].row, 2u);
    EXPECT_EQ(run.results[2].outcome, PhotoOutcome::NoCaptureTime);
    EXPECT_EQ(run.results[2].message, "it has no DateTimeOriginal tag");
    EXPECT_EQ(run.results[3].outcome, PhotoOutcome::ReadFailed);
    EXPECT_EQ(run.results[3].message,
              "Cannot read photo \"" + photos[3].string() + "\". exiv2 cannot read its metadata: " +
                  photos[3].string() + ": The file contains data of an unknown image type");

    expectPosition(dir_ / "a.dng.xmp", "XMP-exif", 22.5431, 113.9034);
    expectPosition(dir_ / "b.CR2.xmp", "XMP-exif", -22.3, -113.3);
    // A photo that failed gets no sidecar.
    EXPECT_FALSE(fs::exists(dir_ / "c.nef.xmp"));
    EXPECT_FALSE(fs::exists(dir_ / "d.x3f.xmp"));
    for (std::size_t i = 0; i < photos.size(); ++i) {
        EXPECT_EQ(test::readFileBytes(photos[i]), before[i]) << photos[i];
    }
    EXPECT_EQ(test::exiftoolTags(photos[0]), exiftoolBefore);
    EXPECT_EQ(store_.viewFix(1).fileName, "a.dng");
    EXPECT_EQ(store_.viewFix(2).fileName, "b.CR2");
    // The store records the file name and, separately, the folder it lies in.
    EXPECT_EQ(store_.viewFix(1).path, dir_.path().string());
}

TEST_F(SidecarMappingTest, SidecarsMayBeNamedWithoutThePhotosExtensionAndJpegsMayGetThemToo) {
    const std::vector<fs::path> photos = {copyRaw("dated.dng", "a.dng"),
                                          copyPhoto("exif_be.jpg", "b.jpg")};
    const std::string jpegBefore = test::readFileBytes(photos[1]);
    // BaseName drops the photo's extension, so a.dng gets a.xmp. jpegSidecars sends the JPEG's
    // tags to b.xmp instead of into the file.
    const GeotagOptions options{.jpegSidecars = true, .sidecarName = SidecarName::BaseName};
    const PhotoMappingRun run = mapPhotos(store_, photos, active_, nullptr, {}, options);
    EXPECT_EQ(run.results[0].outcome, PhotoOutcome::Mapped);
    EXPECT_EQ(run.results[1].outcome, PhotoOutcome::Mapped);
    expectPosition(dir_ / "a.xmp", "XMP-exif", 22.5431, 113.9034);
    expectPosition(dir_ / "b.xmp", "XMP-exif", -22.3, -113.3);
    EXPECT_EQ(test::readFileBytes(photos[1]), jpegBefore);
    EXPECT_EQ(store_.viewFix(2).fileName, "b.jpg");
}

TEST_F(SidecarMappingTest, AnExistingSidecarIsUpdatedAndARefusedOneLeavesThePhotoUnrecorded) {
    const std::vector<fs::path> photos = {copyRaw("dated.dng", "a.dng"),
                                          copyRaw("dated.cr2", "b.cr2")};
    test::writeFileBytes(
        dir_ / "a.dng.xmp",
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\""
        " xmp:Rating=\"5\"/></rdf:RDF></x:xmpmeta>");
    // A sidecar that holds no XMP packet must be refused, not overwritten.
    test::writeFileBytes(dir_ / "b.cr2.xmp", "garbage");
    ::testing::internal::CaptureStderr();
    const PhotoMappingRun run = mapPhotos(store_, photos, active_, nullptr);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(run.results[0].outcome, PhotoOutcome::Mapped);
    // Updating the sidecar keeps the tags it already held.
    EXPECT_EQ(test::exiftoolTags(dir_ / "a.dng.xmp").at("XMP-xmp:Rating"), "5");
    expectPosition(dir_ / "a.dng.xmp", "XMP-exif", 22.5431, 113.9034);
    EXPECT_EQ(run.results[1].outcome, PhotoOutcome::Refused);
    EXPECT_TRUE(run.results[1].message.starts_with(
        "The sidecar \"" + (dir_ / "b.cr2.xmp").string() +
        "\" was not written: it does not hold a readable XMP packet; the photo was not recorded"))
        << run.results[1].message;
    EXPECT_EQ(test::readFileBytes(dir_ / "b.cr2.xmp"), "garbage");
    EXPECT_TRUE(store_.viewFix(2).fileName.empty());
}

TEST_F(SidecarMappingTest, AManualMappingOfARawPhotoWritesItsSidecar) {
    const fs::path raw = copyRaw("dated.cr2", "m.CR2");
    const std::string before = test::readFileBytes(raw);
    // Manual mapping uses the store's cursor row, here row 0, the first fix.
    store_.moveTo(0);
    EXPECT_TRUE(addPicturePathManually(store_, raw));
    expectPosition(dir_ / "m.CR2.xmp", "XMP-exif", 22.1, 113.1);
    EXPECT_EQ(test::readFileBytes(raw), before);
    EXPECT_EQ(store_.viewFix(0).fileName, "m.CR2");
}

TEST_F(SidecarMappingTest, AnInterpolatedPositionIsWhatTheJpegGets) {
    // exif_le.jpg was taken at 13:45:10; two minutes 35 seconds earlier lies halfway between the
    // first two fixes.
    const fs::path photo = copyPhoto("exif_le.jpg", "a.jpg");
    // Halfway, the latitude is (22.1 + 22.5431) / 2 = 22.32155 and the longitude is (113.1 +
    // 113.9034) / 2 = 113.5017. The photo is still recorded at row 1.
    const GeotagOptions options{.cameraOffsetSeconds = -155, .interpolate = true};
    const PhotoMappingRun run = mapPhotos(store_, {photo}, active_, nullptr, {}, options);
    ASSERT_EQ(run.results[0].outcome, PhotoOutcome::Mapped);
    EXPECT_EQ(run.results[0].row, 1u);
    EXPECT_TRUE(run.results[0].position->interpolated);
    // 22.32155 is 22 deg 19' 17.58"; 113.5017 is 113 deg 30' 6.12".
    expectPosition(photo, "GPS", 22.32155, 113.5017);
    EXPECT_EQ(store_.viewFix(1).fileName, "a.jpg");
}

TEST_F(SidecarMappingTest, APlanWritesOnlyThePhotosItIsGivenAndRefusesAStaleView) {
    const std::vector<fs::path> photos = {copyPhoto("exif_le.jpg", "a.jpg"),
                                          copyPhoto("exif_be.jpg", "b.jpg"),
                                          copyRaw("dated.cr2", "c.cr2")};
    const std::string firstBefore = test::readFileBytes(photos[0]);
    // Reading captures returns nullopt when cancelled, so the result is checked before use.
    const auto captures = readPhotoCaptures(photos, active_, nullptr);
    ASSERT_TRUE(captures);
    const std::vector<PhotoMappingResult> plan =
        planMapping(store_, *captures, {}, RecordBasis::ClearedView);
    ASSERT_EQ(plan[1].outcome, PhotoOutcome::Mapped);
    ASSERT_EQ(plan[2].outcome, PhotoOutcome::FixHoldsPhoto);

    // The user left the first photo out.
    std::vector<std::size_t> progress;
    const PhotoMappingRun run =
        writePlannedPhotos(store_, {plan[1], plan[2]}, active_,
                           [&](std::size_t done, std::size_t) { progress.push_back(done); });
    ASSERT_EQ(run.results.size(), 2u);
    EXPECT_EQ(run.results[0].outcome, PhotoOutcome::Mapped);
    // A planned FixHoldsPhoto stays that way, and no sidecar is written for c.cr2.
    EXPECT_EQ(run.results[1].outcome, PhotoOutcome::FixHoldsPhoto);
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(test::readFileBytes(photos[0]), firstBefore);
    EXPECT_TRUE(store_.viewFix(1).fileName.empty());
    EXPECT_EQ(store_.viewFix(2).fileName, "b.jpg");
    EXPECT_EQ(test::exiftoolTags(photos[1]).count("GPS:GPSLatitude"), 1u);
    EXPECT_FALSE(fs::exists(dir_ / "c.cr2.xmp"));

    // A view filtered since the plan was made has other rows: nothing is written there.
    store_.setFilterPredicate([](const TrackPoint& fix) {
        return fix.gpsDateTime != test::logTime("2008/05/12 13:40:00");
    });
    store_.filterOn();
    const PhotoMappingRun stale = writePlannedPhotos(store_, {plan[0]}, active_, nullptr);
    // The stale result is reported as a write failure, and the photo stays as it was.
    EXPECT_EQ(stale.results[0].outcome, PhotoOutcome::WriteFailed);
    EXPECT_EQ(stale.results[0].message,
              "the log's view changed after the photo was matched; the photo was not recorded");
    EXPECT_EQ(test::readFileBytes(photos[0]), firstBefore);
}

TEST_F(SidecarMappingTest, WritingAPlanStopsBeforeTheNextPhotoOnceCancelled) {
    const std::vector<fs::path> photos = {copyPhoto("exif_le.jpg", "a.jpg"),
                                          copyPhoto("exif_be.jpg", "b.jpg")};
    const std::string secondBefore = test::readFileBytes(photos[1]);
    const auto plan = planMapping(store_, *readPhotoCaptures(photos, active_, nullptr), {},
                                  RecordBasis::ClearedView);
    const PhotoMappingRun run = writePlannedPhotos(
        store_, plan, active_, [&](std::size_t, std::size_t) { active_ = false; });
    EXPECT_TRUE(run.cancelled);
    EXPECT_EQ(run.results.size(), 1u);
    EXPECT_EQ(test::readFileBytes(photos[1]), secondBefore);
}

TEST_F(SidecarMappingTest, CaptureTimesAreReadOnSeveralThreadsInTheOrderGiven) {
    std::vector<fs::path> photos;
    // Positions cycle through a dated DNG, a dated JPEG and a JPEG without EXIF, so each index has
    // a known expected capture.
    for (int i = 0; i < 60; ++i) {
        const std::string name = std::to_string(i);
        photos.push_back(i % 3 == 0   ? copyRaw("dated.dng", (name + ".dng").c_str())
                         : i % 3 == 1 ? copyPhoto("exif_be.jpg", (name + ".jpg").c_str())
                                      : copyPhoto("no_exif.jpg", (name + ".jpg").c_str()));
    }
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::size_t> progress;
    const auto captures = readPhotoCaptures(
        photos, active_,
        [&](std::size_t done, std::size_t total) {
            // Progress is reported on the calling thread even though reading happens elsewhere.
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(total, photos.size());
            progress.push_back(done);
        },
        4);
    ASSERT_TRUE(captures);
    ASSERT_EQ(captures->size(), photos.size());
    // Captures come back in input order, whichever thread read them.
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const PhotoCapture& capture = (*captures)[i];
        EXPECT_EQ(capture.photo, photos[i]);
        if (i % 3 == 2) {
            EXPECT_EQ(capture.failure, PhotoOutcome::NoExif);
        } else {
            EXPECT_EQ(capture.failure, std::nullopt);
            EXPECT_EQ(capture.captureTime,
                      test::logTime(i % 3 == 0 ? "2008/05/12 13:45:10" : "2008/05/12 13:50:00"));
        }
    }
    ASSERT_FALSE(progress.empty());
    // Only the order and the final count of progress calls are pinned, not one call per photo.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), photos.size());

    std::atomic<bool> stopped{false};
    // A flag that is already false cancels before any capture is returned.
    EXPECT_EQ(readPhotoCaptures(photos, stopped, nullptr), std::nullopt);
    // An empty list is not a cancellation; it yields an empty vector.
    EXPECT_TRUE(readPhotoCaptures({}, active_, nullptr)->empty());
}

}  // namespace
}  // namespace corvane
