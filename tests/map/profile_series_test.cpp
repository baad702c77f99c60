/*
 * Tests ProfileSeries, built from a view of TrackSample rows. It leaves out rows without a time
 * and landmark rows, places the rest on a time axis and a distance axis, and gives per-quantity
 * values with NaN where a value is missing. Samples can be found by view row, by nearest axis
 * position and by an axis span. columnEnvelope reduces samples to one value range per drawing
 * column between two axis positions.
 */
#include "map/profile_series.h"

#include <gtest/gtest.h>

#include <cmath>

#include "track_samples.h"
#include "tracklog/geo_distance.h"

namespace corvane::map {
namespace {

using test::fixAt;
using test::withoutPosition;

TEST(ProfileSeriesTest, MeasuresTimeAndDistanceAlongEachJourney) {
    TrackSample noTime = fixAt(22.5, 113.9, 0);
    // This sample carries speed 9, but its altitude flag is cleared, so the series must report a
    // missing altitude while keeping the speed.
    TrackSample noAltitude = fixAt(22.502, 113.9, 130, 1, 1, 0, 9);
    noAltitude.flags &= static_cast<std::uint8_t>(~TrackSample::kHasAltitude);
    const std::vector<TrackSample> view = {
        noTime,                                          // row 0: no time, left out
        fixAt(22.500, 113.9, 100, 1, 1, 10, 5),          // row 1
        fixAt(22.501, 113.9, 110, 1, 1, 20, 7),          // row 2
        withoutPosition(fixAt(0, 0, 120, 1, 1, 30, 8)),  // row 3: counts no distance
        noAltitude,                                      // row 4
        fixAt(22.600, 113.9, 500, -1, 1, 0, 0),          // row 5: a landmark, left out
        fixAt(23.000, 113.9, 900, 2, 2, 40, 50),         // row 6: a new journey, far away
        fixAt(23.001, 113.9, 910, 2, 2, 45, 55)};        // row 7
    const ProfileSeries series(view);
    ASSERT_EQ(series.size(), 6u);
    EXPECT_EQ(std::vector<std::uint32_t>(series.rows().begin(), series.rows().end()),
              (std::vector<std::uint32_t>{1, 2, 3, 4, 6, 7}));
    const auto seconds = series.axis(ProfileAxis::Time);
    // Time counts from the first kept row and runs on across journeys: 100 s becomes 0, and 900 s
    // in the second journey becomes 800.
    EXPECT_EQ(std::vector<double>(seconds.begin(), seconds.end()),
              (std::vector<double>{0, 10, 20, 30, 800, 810}));
    // timeAt maps a series index back to absolute time: index 4 is row 6 at 900 s.
    EXPECT_EQ(series.timeAt(4), DateTime::fromSeconds(900));
    using Run = std::pair<std::size_t, std::size_t>;
    // Journeys are half-open runs of series indices: 0 to 3 for journey 1 and 4 to 5 for journey
    // 2.
    EXPECT_EQ(std::vector<Run>(series.journeys().begin(), series.journeys().end()),
              (std::vector<Run>{{0, 4}, {4, 6}}));

    // One step is GeoDistance over 0.001 degrees of latitude, turned from kilometres into metres;
    // the moves from row 1 to 2, row 2 to 4 and row 6 to 7 each span that much.
    const double step =
        1000 * static_cast<double>(GeoDistance(kUnitKilometres, 22.500, 113.9, 22.501, 113.9));
    const auto metres = series.axis(ProfileAxis::Distance);
    EXPECT_EQ(metres[0], 0);
    EXPECT_NEAR(metres[1], step, 1e-6);
    EXPECT_NEAR(metres[2], step, 1e-6);      // no position: no distance
    EXPECT_NEAR(metres[3], 2 * step, 1e-3);  // from row 2 to row 4
    EXPECT_NEAR(metres[4], 2 * step, 1e-3);  // a new journey starts where the last one ended
    EXPECT_NEAR(metres[5], 3 * step, 1e-2);

    const auto altitudes = series.values(ProfileQuantity::Altitude);
    EXPECT_EQ(altitudes[0], 10);
    EXPECT_TRUE(std::isnan(altitudes[3]));
    EXPECT_EQ(series.values(ProfileQuantity::Speed)[3], 9);
    // Ranges span both journeys and skip NaN: altitudes 10 to 45 and speeds 5 to 55; the left-out
    // rows add nothing.
    EXPECT_EQ(series.valueRange(ProfileQuantity::Altitude), (ColumnSpan{10, 45}));
    EXPECT_EQ(series.valueRange(ProfileQuantity::Speed), (ColumnSpan{5, 55}));
}

TEST(ProfileSeriesTest, FindsSamplesByRowByPositionAndBySpan) {
    // Times 100, 110, 110 and 140 give axis positions 0, 10, 10 and 40, with a duplicate in the
    // middle.
    const std::vector<TrackSample> view = {fixAt(1, 1, 100), fixAt(1, 1, 110), fixAt(1, 1, 110),
                                           fixAt(1, 1, 140)};
    const ProfileSeries series(view);
    EXPECT_EQ(series.indexOfRow(2), 2u);
    EXPECT_FALSE(series.indexOfRow(9));

    struct Nearest {
        double x;
        std::size_t index;
    };
    // Midpoints decide the nearest sample: 4 goes to 0 and 6 to 10. The split between 10 and 40 is
    // at 25, so 24 gives index 1 and 26 gives index 3. The duplicate position resolves to the
    // first index, 1, and positions outside the axis go to the end indices.
    for (const Nearest& c : {Nearest{-5, 0}, Nearest{4, 0}, Nearest{6, 1}, Nearest{10, 1},
                             Nearest{24, 1}, Nearest{26, 3}, Nearest{99, 3}}) {
        EXPECT_EQ(series.nearestIndex(ProfileAxis::Time, c.x), c.index) << c.x;
    }
    using Span = std::pair<std::size_t, std::size_t>;
    // The result is the first and last index inside the span, inclusive. [5, 10] catches both
    // samples at 10, while [11, 39] and [50, 60] hold no sample and give nothing.
    EXPECT_EQ(series.indicesWithin(ProfileAxis::Time, 0, 40), (Span{0, 3}));
    EXPECT_EQ(series.indicesWithin(ProfileAxis::Time, 5, 10), (Span{1, 2}));
    EXPECT_EQ(series.indicesWithin(ProfileAxis::Time, 10, 39), (Span{1, 2}));
    EXPECT_FALSE(series.indicesWithin(ProfileAxis::Time, 11, 39));
    EXPECT_FALSE(series.indicesWithin(ProfileAxis::Time, 50, 60));
    // An empty series has no nearest index.
    EXPECT_FALSE(ProfileSeries().nearestIndex(ProfileAxis::Time, 3));
}

struct EnvelopeCase {
    const char* name;
    std::vector<double> xs;
    std::vector<float> values;
    double from;
    double to;
    int columns;
    std::vector<std::optional<ColumnSpan>> envelope;
};

void PrintTo(const EnvelopeCase& c, std::ostream* out) {
    *out << c.name;
}

class EnvelopeTest : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P(EnvelopeTest, GivesEachColumnTheRangeOfItsSamples) {
    const EnvelopeCase& c = GetParam();
    EXPECT_EQ(columnEnvelope(c.xs, c.values, c.from, c.to, c.columns), c.envelope);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Columns split [from, to] evenly. With 2 columns over 0 to 6, x 0–2 gives values 5, 1 and 9, so
// the range is 1–9, and x 3–5 gives 2–4. Empty columns give nullopt, and NaN values are skipped. A
// zero-width span puts every sample in the first column.
INSTANTIATE_TEST_SUITE_P(
    Columns, EnvelopeTest,
    ::testing::Values(
        EnvelopeCase{"one sample per column",
                     {0, 1, 2, 3},
                     {5, 6, 7, 8},
                     0,
                     4,
                     4,
                     {ColumnSpan{5, 5}, ColumnSpan{6, 6}, ColumnSpan{7, 7}, ColumnSpan{8, 8}}},
        EnvelopeCase{"many samples per column",
                     {0, 1, 2, 3, 4, 5},
                     {5, 1, 9, 2, 4, 4},
                     0,
                     6,
                     2,
                     {ColumnSpan{1, 9}, ColumnSpan{2, 4}}},
        EnvelopeCase{"the last position belongs to the last column",
                     {0, 10},
                     {1, 2},
                     0,
                     10,
                     2,
                     {ColumnSpan{1, 1}, ColumnSpan{2, 2}}},
        EnvelopeCase{"empty columns and missing values",
                     {0, 1, 7},
                     {1, kNaN, 3},
                     0,
                     8,
                     4,
                     {ColumnSpan{1, 1}, std::nullopt, std::nullopt, ColumnSpan{3, 3}}},
        EnvelopeCase{
            "only the drawn span counts", {0, 5, 6, 20}, {1, 2, 3, 4}, 5, 7, 1, {ColumnSpan{2, 3}}},
        EnvelopeCase{
            "all at one position", {3, 3}, {1, 2}, 3, 3, 2, {ColumnSpan{1, 2}, std::nullopt}},
        EnvelopeCase{"no columns", {0}, {1}, 0, 1, 0, {}}));

}  // namespace
}  // namespace corvane::map
