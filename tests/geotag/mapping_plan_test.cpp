/*
 * Tests planMapping, which pairs each photo's capture time, shifted by the camera offset, with a
 * fix of the log store and returns one PhotoMappingResult per photo without editing the store or
 * any file. The fixture loads the shared afternoon log and puts the cursor on row 2, and planOne
 * plans a single capture. The parameterised suites vary the offset, the gap window, interpolation,
 * and an offset derived from one photo paired with a fix. The fixed tests cover how earlier photos
 * of a batch affect later ones, sidecar naming, leaving photos out with withChosenPhotos, and
 * captures that failed to read.
 */
#include "geotag/mapping_plan.h"

#include <gtest/gtest.h>

#include "geotag/camera_offset.h"
#include "geotag_test_log.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using test::logTime;

// Sets only the path under /photos and the capture time; the failure fields keep their constructed
// values.
PhotoCapture capturedAt(const char* name, const char* time) {
    PhotoCapture capture;
    capture.photo = fs::path("/photos") / name;
    capture.captureTime = logTime(time);
    return capture;
}

class MappingPlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::assignLog(store_, test::kAfternoonLog);
        // Starting at row 2 lets TouchesNeitherTheStoreNorAnyFile check that planning leaves the
        // cursor where it was.
        store_.moveTo(2);
    }
    PhotoMappingResult planOne(const PhotoCapture& capture, const GeotagOptions& options,
                               RecordBasis basis = RecordBasis::ClearedView) {
        // Plans a one-photo batch and returns its only result; at() would throw if the plan came
        // back empty.
        return planMapping(store_, {capture}, options, basis).at(0);
    }
    LogStore store_;
};

struct OffsetCase {
    const char* capture;
    const char* offset;
    RecordBasis basis;
    PhotoOutcome outcome;
    // Expected fix row, or nullopt where none is chosen. gap is checked only when a row is
    // expected, and it means fix time minus match time.
    std::optional<std::size_t> row;
    std::int64_t gap;
};

class PlanWithOffset : public MappingPlanTest, public ::testing::WithParamInterface<OffsetCase> {};

TEST_P(PlanWithOffset, MatchesTheCaptureTimeWithTheOffsetAdded) {
    const OffsetCase& c = GetParam();
    const std::int64_t offset = parseCameraOffset(c.offset);
    const PhotoMappingResult result =
        planOne(capturedAt("p.jpg", c.capture), {.cameraOffsetSeconds = offset}, c.basis);
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.row, c.row);
    EXPECT_EQ(result.captureTime, logTime(c.capture));
    // The match time is the capture time plus the offset. For example, 21:45:10 with -8:00:00
    // matches at 13:45:10, the second at which the expected row 1 was logged.
    EXPECT_EQ(result.matchTime, logTime(c.capture).plusSeconds(offset));
    if (c.row) {
        EXPECT_EQ(result.gapSeconds(), c.gap);
        EXPECT_EQ(result.fixTime, store_.viewFix(*c.row).gpsDateTime);
    }
}

constexpr auto kCleared = RecordBasis::ClearedView;
constexpr auto kRecords = RecordBasis::ViewRecords;

// Worked cases: +0:40:00 moves 13:00:00 exactly onto row 0. With -1:00:00, 12:45:10 matches at
// 11:45:10, which is 6890 s before row 0 and too far for the window the default options set. The
// last two cases differ only in basis: with ViewRecords the record the view already holds at row 3
// gives FixHoldsPhoto, while ClearedView ignores it and maps.
INSTANTIATE_TEST_SUITE_P(
    Offsets, PlanWithOffset,
    ::testing::Values(
        // A camera left on a time eight hours ahead.
        OffsetCase{"2008/05/12 21:45:10", "-8:00:00", kCleared, PhotoOutcome::Mapped, 1, 0},
        OffsetCase{"2008/05/12 13:45:10", "+0:00:00", kCleared, PhotoOutcome::Mapped, 1, 0},
        OffsetCase{"2008/05/12 13:44:10", "+0:01:00", kCleared, PhotoOutcome::Mapped, 1, 0},
        OffsetCase{"2008/05/12 13:46:10", "-0:01:00", kCleared, PhotoOutcome::Mapped, 1, 0},
        // One second late is no longer the fix logged at that second.
        OffsetCase{"2008/05/12 13:45:10", "+0:00:01", kCleared, PhotoOutcome::Mapped, 2, 409},
        OffsetCase{"2008/05/11 13:45:10", "+1d", kCleared, PhotoOutcome::Mapped, 1, 0},
        OffsetCase{"2008/05/13 13:45:10", "-1d 00:00:00", kCleared, PhotoOutcome::Mapped, 1, 0},
        OffsetCase{"2008/05/12 12:45:10", "-1:00:00", kCleared, PhotoOutcome::OutsideWindow, 0,
                   6890},
        OffsetCase{"2008/05/12 13:00:00", "+0:40:00", kCleared, PhotoOutcome::Mapped, 0, 0},
        OffsetCase{"2008/05/12 14:00:00", "-0:01:00", kRecords, PhotoOutcome::FixHoldsPhoto, 3,
                   360},
        OffsetCase{"2008/05/12 14:00:00", "-0:01:00", kCleared, PhotoOutcome::Mapped, 3, 360}));

struct GapCase {
    const char* capture;
    // Given in minutes; the test multiplies by 60 for maxGapSeconds.
    std::int64_t maxGapMinutes;
    PhotoOutcome outcome;
    std::size_t row;
    std::int64_t gap;
    const char* outcomeText;
};

class PlanWithMaxGap : public MappingPlanTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(PlanWithMaxGap, JoinsAFollowingFixOnlyWithinTheWindowSet) {
    const GapCase& c = GetParam();
    const PhotoMappingResult result =
        planOne(capturedAt("p.jpg", c.capture), {.maxGapSeconds = c.maxGapMinutes * 60});
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(result.row, c.row);
    EXPECT_EQ(result.gapSeconds(), c.gap);
    // The overload that takes the whole result names the window in minutes, as in "outside 65
    // minutes".
    EXPECT_EQ(photoOutcomeText(result), c.outcomeText);
}

// For any nonzero gap the window is strict: 600 s falls outside 10 minutes but 599 s maps, and
// 3900 s needs 66 minutes, not 65. A gap of 0 maps even with a zero window. A negative gap is
// judged by its size, so -2700 fits within 60 minutes but not within 45.
INSTANTIATE_TEST_SUITE_P(
    Windows, PlanWithMaxGap,
    ::testing::Values(GapCase{"2008/05/12 13:55:00", 10, PhotoOutcome::OutsideWindow, 3, 600,
                              "outside 10 minutes"},
                      GapCase{"2008/05/12 13:55:01", 10, PhotoOutcome::Mapped, 3, 599, "mapped"},
                      GapCase{"2008/05/12 14:10:00", 60, PhotoOutcome::OutsideWindow, 4, 3900,
                              "outside 60 minutes"},
                      GapCase{"2008/05/12 14:10:00", 66, PhotoOutcome::Mapped, 4, 3900, "mapped"},
                      GapCase{"2008/05/12 14:10:00", 65, PhotoOutcome::OutsideWindow, 4, 3900,
                              "outside 65 minutes"},
                      GapCase{"2008/05/12 13:45:10", 0, PhotoOutcome::Mapped, 1, 0, "mapped"},
                      GapCase{"2008/05/12 13:45:11", 0, PhotoOutcome::OutsideWindow, 2, 409,
                              "outside 0 minutes"},
                      // After the last fix the gap runs backwards.
                      GapCase{"2008/05/12 16:00:00", 60, PhotoOutcome::Mapped, 4, -2700, "mapped"},
                      GapCase{"2008/05/12 16:00:00", 45, PhotoOutcome::OutsideWindow, 4, -2700,
                              "outside 45 minutes"}));

struct InterpolationCase {
    const char* capture;
    std::int64_t maxGapMinutes;
    std::size_t row;
    bool interpolated;
    double latitude;
    double longitude;
};

class PlanWithInterpolation : public MappingPlanTest,
                              public ::testing::WithParamInterface<InterpolationCase> {};

TEST_P(PlanWithInterpolation, WritesThePlaceBetweenTheFixesAroundButRecordsTheFixChosen) {
    const InterpolationCase& c = GetParam();
    const PhotoMappingResult result =
        planOne(capturedAt("p.jpg", c.capture),
                {.maxGapSeconds = c.maxGapMinutes * 60, .interpolate = true});
    // Interpolation changes only the position written. The row stays the fix the plain plan picks,
    // as the second plan below checks.
    ASSERT_EQ(result.outcome, PhotoOutcome::Mapped);
    EXPECT_EQ(result.row, c.row);
    // ASSERT_TRUE ends the test before the dereferences below could touch an empty optional.
    ASSERT_TRUE(result.position);
    EXPECT_EQ(result.position->interpolated, c.interpolated);
    EXPECT_NEAR(result.position->latitude, c.latitude, 1e-9);
    EXPECT_NEAR(result.position->longitude, c.longitude, 1e-9);
    if (!c.interpolated) {
        EXPECT_EQ(result.position->gps, gpsPositionOfFix(store_.viewFix(c.row)));
    }
    const PhotoMappingResult plain =
        planOne(capturedAt("p.jpg", c.capture), {.maxGapSeconds = c.maxGapMinutes * 60});
    EXPECT_EQ(plain.row, c.row);
    EXPECT_FALSE(plain.position->interpolated);
    EXPECT_EQ(plain.position->gps, gpsPositionOfFix(store_.viewFix(c.row)));
}

// For the first case, 13:42:35 is 155 of the 310 s from row 0 to row 1, so the latitude is (22.1 +
// 22.5431) / 2 = 22.32155. The last two cases show that the fix before must also lie within the
// window: 51 minutes back fails a 20-minute window and passes a 52-minute one, while row 4 maps
// under both.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanWithInterpolation,
    ::testing::Values(
        // Halfway between 13:40:00 and 13:45:10.
        InterpolationCase{"2008/05/12 13:42:35", 60, 1, true, 22.32155, 113.5017},
        // A fifth of the way from 13:45:10 to 13:52:00 (82 of 410 s).
        InterpolationCase{"2008/05/12 13:46:32", 60, 2, true, 22.49448, 113.78272},
        // At a fix's own second there is nothing to interpolate.
        InterpolationCase{"2008/05/12 13:45:10", 60, 1, false, 22.5431, 113.9034},
        // Before the first fix and after the last there is no fix on the other side.
        InterpolationCase{"2008/05/12 13:30:00", 60, 0, false, 22.1, 113.1},
        InterpolationCase{"2008/05/12 16:00:00", 60, 4, false, 22.5, 113.5},
        // The fix before lies 51 minutes back, outside a 20-minute window.
        InterpolationCase{"2008/05/12 14:56:00", 20, 4, false, 22.5, 113.5},
        InterpolationCase{"2008/05/12 14:56:00", 52, 4, true, 22.472857142857, 113.472857142857}));

struct SyncCase {
    const char* syncCapture;
    std::size_t syncRow;
    const char* laterCapture;
    PhotoOutcome laterOutcome;
    std::size_t laterRow;
    // Fix time minus the later photo's corrected time.
    std::int64_t laterGap;
};

class SynchroniseFromAPhoto : public MappingPlanTest,
                              public ::testing::WithParamInterface<SyncCase> {};

// The user pairs one photo with the fix it shows; the offset set from them places that photo on
// the fix and every other photo of the camera where its clock, so corrected, says.
TEST_P(SynchroniseFromAPhoto, PlacesThePhotoOnItsFixAndTheOthersByTheSameClock) {
    const SyncCase& c = GetParam();
    // The offset makes the sync photo's capture time plus offset equal the fix's time, which is
    // why its gap below must be 0.
    const std::int64_t offset =
        cameraOffsetBetween(logTime(c.syncCapture), store_.viewFix(c.syncRow).gpsDateTime);
    // Both photos go into one batch because the last case depends on the later photo seeing the
    // record that the sync photo gets in this plan.
    const std::vector<PhotoMappingResult> plan = planMapping(
        store_, {capturedAt("sync.jpg", c.syncCapture), capturedAt("later.jpg", c.laterCapture)},
        {.cameraOffsetSeconds = offset}, RecordBasis::ClearedView);
    EXPECT_EQ(plan[0].outcome, PhotoOutcome::Mapped);
    EXPECT_EQ(plan[0].row, c.syncRow);
    EXPECT_EQ(plan[0].gapSeconds(), 0);
    EXPECT_EQ(plan[1].outcome, c.laterOutcome);
    EXPECT_EQ(plan[1].row, c.laterRow);
    EXPECT_EQ(plan[1].gapSeconds(), c.laterGap);
}

// For the first case, pairing 21:45:10 with row 1 at 13:45:10 gives -8:00:00, so 21:51:00 matches
// at 13:51:00 and row 2 follows 60 s later. In the last case, pairing 10:00:00 with row 4 puts
// 10:00:05 five seconds past that fix, which the sync photo already holds.
INSTANTIATE_TEST_SUITE_P(
    Pairs, SynchroniseFromAPhoto,
    ::testing::Values(
        SyncCase{"2008/05/12 21:45:10", 1, "2008/05/12 21:51:00", PhotoOutcome::Mapped, 2, 60},
        SyncCase{"2008/05/12 13:43:40", 1, "2008/05/12 13:50:00", PhotoOutcome::Mapped, 2, 30},
        SyncCase{"2008/05/11 13:52:00", 2, "2008/05/11 14:05:00", PhotoOutcome::Mapped, 3, 0},
        // The other photo follows the last fix, which the first one now holds.
        SyncCase{"2008/05/12 10:00:00", 4, "2008/05/12 10:00:05", PhotoOutcome::FixHoldsPhoto, 4,
                 -5}));

// Even with ViewRecords and jpegSidecars set, the plan only names the sidecar. Nothing is written
// to the folder, the cursor stays at 2, and row 1 gains no file name.
TEST_F(MappingPlanTest, TouchesNeitherTheStoreNorAnyFile) {
    const test::TempDir dir;
    PhotoCapture capture = capturedAt("x.jpg", "2008/05/12 13:45:10");
    capture.photo = dir / "x.jpg";
    const std::vector<PhotoMappingResult> plan =
        planMapping(store_, {capture}, {.jpegSidecars = true}, RecordBasis::ViewRecords);
    EXPECT_EQ(plan[0].outcome, PhotoOutcome::Mapped);
    EXPECT_EQ(plan[0].sidecar, dir / "x.jpg.xmp");
    EXPECT_EQ(store_.cursorRow(), 2u);
    EXPECT_TRUE(store_.viewFix(1).fileName.empty());
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(MappingPlanTest, LaterPhotosSeeTheRecordsOfEarlierOnesAndOfTheViewAsAsked) {
    const std::vector<PhotoCapture> captures = {
        capturedAt("x.jpg", "2008/05/12 13:45:10"),
        // Logged at the same second: takes the fix over from x.jpg.
        capturedAt("y.jpg", "2008/05/12 13:45:10"),
        // The same name again: no longer recorded anywhere, so it maps.
        capturedAt("X.JPG", "2008/05/12 13:50:00"), capturedAt("z.jpg", "2008/05/12 13:51:00"),
        capturedAt("Y.jpg", "2008/05/12 14:00:00"), capturedAt("OTHER.JPG", "2008/05/12 14:00:00")};
    // z.jpg falls on row 2, which X.JPG took just before it, so it meets FixHoldsPhoto. Names are
    // compared without case: Y.jpg meets the y.jpg planned at row 1, and OTHER.JPG meets the
    // record the view holds at row 3.
    const std::vector<PhotoMappingResult> recorded =
        planMapping(store_, captures, {}, RecordBasis::ViewRecords);
    const std::vector<PhotoOutcome> expected = {
        PhotoOutcome::Mapped,        PhotoOutcome::Mapped,          PhotoOutcome::Mapped,
        PhotoOutcome::FixHoldsPhoto, PhotoOutcome::AlreadyRecorded, PhotoOutcome::AlreadyRecorded};
    const std::vector<std::optional<std::size_t>> rows = {1, 1, 2, 2, 1, 3};
    for (std::size_t i = 0; i < captures.size(); ++i) {
        EXPECT_EQ(recorded[i].outcome, expected[i]) << i;
        EXPECT_EQ(recorded[i].row, rows[i]) << i;
    }
    // Cleared first, the view's own record of other.jpg no longer counts.
    const std::vector<PhotoMappingResult> cleared =
        planMapping(store_, captures, {}, RecordBasis::ClearedView);
    EXPECT_EQ(cleared[5].outcome, PhotoOutcome::Mapped);
    EXPECT_EQ(cleared[5].row, 3u);
}

TEST_F(MappingPlanTest, RawPhotosGoToSidecarsAndTwoPhotosNeverShareOne) {
    const std::vector<PhotoCapture> captures = {capturedAt("IMG_1.CR2", "2008/05/12 13:45:10"),
                                                capturedAt("IMG_1.JPG", "2008/05/12 13:52:00"),
                                                capturedAt("IMG_2.jpg", "2008/05/12 15:15:00")};
    // A raw file gets a sidecar named after its whole file name even without jpegSidecars, while a
    // JPEG gets none by default.
    const auto plan = planMapping(store_, captures, {}, RecordBasis::ClearedView);
    EXPECT_EQ(plan[0].sidecar, "/photos/IMG_1.CR2.xmp");
    EXPECT_EQ(plan[1].sidecar, fs::path());
    const auto base =
        planMapping(store_, captures, {.jpegSidecars = true, .sidecarName = SidecarName::BaseName},
                    RecordBasis::ClearedView);
    EXPECT_EQ(base[0].sidecar, "/photos/IMG_1.xmp");
    // With BaseName both IMG_1 files would share IMG_1.xmp, so the later one is refused and the
    // earlier one keeps the sidecar.
    EXPECT_EQ(base[1].outcome, PhotoOutcome::Refused);
    EXPECT_EQ(base[1].message,
              "its sidecar \"/photos/IMG_1.xmp\" is that of \"/photos/IMG_1.CR2\" as well, which "
              "this run tags");
    EXPECT_EQ(base[2].sidecar, "/photos/IMG_2.xmp");
    EXPECT_EQ(base[2].outcome, PhotoOutcome::Mapped);
}

TEST_F(MappingPlanTest, PhotosTheUserLeftOutAreNoLongerMapped) {
    const auto plan = planMapping(
        store_,
        {capturedAt("a.jpg", "2008/05/12 13:45:10"), capturedAt("b.jpg", "2008/05/12 13:50:00"),
         capturedAt("c.jpg", "2008/05/12 16:50:00")},
        {}, RecordBasis::ClearedView);
    // Flags are read by position. A left-out photo keeps its planned row, and a chosen photo keeps
    // the outcome it had, so c.jpg stays OutsideWindow.
    const auto chosen = withChosenPhotos(plan, {false, true, true});
    EXPECT_EQ(chosen[0].outcome, PhotoOutcome::NotChosen);
    // The overload taking only the outcome gives the fixed text for it.
    EXPECT_EQ(photoOutcomeText(chosen[0].outcome), "left out");
    EXPECT_EQ(chosen[0].row, 1u);
    EXPECT_EQ(chosen[1].outcome, PhotoOutcome::Mapped);
    EXPECT_EQ(chosen[2].outcome, PhotoOutcome::OutsideWindow);
    // A flag missing for a photo leaves it out too.
    EXPECT_EQ(withChosenPhotos(plan, {true})[1].outcome, PhotoOutcome::NotChosen);
}

TEST_F(MappingPlanTest, APhotoThatCouldNotBeReadKeepsItsOutcomeAndTheLibrarysWords) {
    PhotoCapture capture;
    capture.photo = "/photos/bad.jpg";
    capture.failure = PhotoOutcome::ReadFailed;
    capture.reason = "Cannot read photo";
    capture.libraryMessages = {"exiv2 warning: one", "exiv2 error: two"};
    // A capture that arrives with a failure set skips matching. It keeps that outcome and gets no
    // row, and its message joins the reason and each library message with "; ".
    const PhotoMappingResult result = planOne(capture, {});
    EXPECT_EQ(result.outcome, PhotoOutcome::ReadFailed);
    EXPECT_EQ(result.row, std::nullopt);
    EXPECT_EQ(result.message, "Cannot read photo; exiv2 warning: one; exiv2 error: two");
}

}  // namespace
}  // namespace corvane
