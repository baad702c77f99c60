/*
 * Tests simplifyPolyline, which returns the indices of the points a line keeps so that its shape
 * stays within a tolerance. Also tests buildLodLevel, which simplifies each line of a shared point
 * list and cuts the result into chunks of at most kLodChunkPoints, each with its bounds. Table
 * cases pin down the edge cases, and a long random walk checks the distance bound in general. A
 * zigzag plus a lone point checks how chunks overlap at their ends.
 */
#include "map/polyline_lod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace corvane::map {
namespace {

// Distance from p to the nearest point of segment a–b. The projection parameter t is clamped to
// [0, 1], so points beyond an end measure to that end, and a zero-length segment measures to a.
// For p (3, 4), a (0, 0) and b (2, 0), t clamps from 1.5 to 1, giving hypot(1, 4).
double segmentDistance(WorldPoint p, WorldPoint a, WorldPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    const double t =
        length == 0 ? 0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

struct SimplifyCase {
    const char* name;
    std::vector<WorldPoint> points;
    double tolerance;
    std::vector<std::uint32_t> kept;
};

// Prints only the case name, so a failing parameter shows by name rather than as raw bytes.
void PrintTo(const SimplifyCase& c, std::ostream* out) {
    *out << c.name;
}

class SimplifyTest : public ::testing::TestWithParam<SimplifyCase> {};

TEST_P(SimplifyTest, KeepsThePointsTheShapeNeeds) {
    EXPECT_EQ(simplifyPolyline(GetParam().points, GetParam().tolerance), GetParam().kept);
}

// In every case both ends are kept, even two identical points. A corner or a wiggle deeper than
// the tolerance survives. An out-and-back keeps its far end even though all its points lie on one
// straight line.
INSTANTIATE_TEST_SUITE_P(
    Lines, SimplifyTest,
    ::testing::Values(
        SimplifyCase{"empty", {}, 1, {}}, SimplifyCase{"a lone point", {{1, 1}}, 1, {0}},
        SimplifyCase{"two points", {{0, 0}, {0, 0}}, 1, {0, 1}},
        SimplifyCase{"a straight line keeps its ends",
                     {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}},
                     0.1,
                     {0, 4}},
        SimplifyCase{"a corner stays", {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}}, 0.1, {0, 2, 4}},
        SimplifyCase{"a wiggle smaller than the tolerance goes",
                     {{0, 0}, {2, 0.05}, {4, -0.05}, {6, 0}},
                     0.1,
                     {0, 3}},
        SimplifyCase{"a wiggle larger than the tolerance stays",
                     {{0, 0}, {2, 0.5}, {4, -0.5}, {6, 0}},
                     0.1,
                     {0, 1, 2, 3}},
        SimplifyCase{"points crowding one spot collapse",
                     {{0, 0}, {0.01, 0}, {0, 0.01}, {0.02, 0.01}},
                     0.1,
                     {0, 3}},
        SimplifyCase{"an out-and-back keeps its turning point",
                     {{0, 0}, {5, 0}, {10, 0}, {5, 0}, {0, 0}},
                     0.1,
                     {0, 2, 4}}));

TEST(SimplifyTest, EveryDroppedPointLiesWithinTheToleranceOfTheKeptLine) {
    // A fixed seed makes the 20000-point walk the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::normal_distribution<double> turn(0, 0.3);
    std::vector<WorldPoint> walk;
    double heading = 0;
    WorldPoint at{0, 0};
    for (int i = 0; i < 20000; ++i) {
        heading += turn(random);
        // Each step is one unit long, in a heading that drifts by normally distributed turns,
        // giving a winding line with no long straight runs.
        at = {at.x + std::cos(heading), at.y + std::sin(heading)};
        walk.push_back(at);
    }
    for (const double tolerance : {0.5, 2.0, 10.0}) {
        const std::vector<std::uint32_t> kept = simplifyPolyline(walk, tolerance);
        // ASSERT rather than EXPECT, since front(), back() and the loop below need at least two
        // kept indices.
        ASSERT_GE(kept.size(), 2u);
        EXPECT_EQ(kept.front(), 0u);
        EXPECT_EQ(kept.back(), walk.size() - 1);
        EXPECT_LT(kept.size(), walk.size());
        for (std::size_t k = 1; k < kept.size(); ++k) {
            // Kept indices must rise strictly, so the inner loop visits each dropped point exactly
            // once.
            ASSERT_LT(kept[k - 1], kept[k]);
            for (std::uint32_t i = kept[k - 1] + 1; i < kept[k]; ++i) {
                // The distance pass may drop a point up to the tolerance from the kept point
                // before it, and Douglas-Peucker measures from the kept candidates: twice the
                // tolerance bounds both together.
                ASSERT_LE(segmentDistance(walk[i], walk[kept[k - 1]], walk[kept[k]]),
                          2 * tolerance + 1e-9)
                    << "point " << i << " at tolerance " << tolerance;
            }
        }
    }
}

TEST(LodLevelTest, CutsEachLineIntoChunksThatShareTheirEnds) {
    std::vector<WorldPoint> points;
    // Line 0: a zigzag of 300 points that simplification keeps whole; line 1: one point.
    for (int i = 0; i < 300; ++i) {
        points.push_back({static_cast<double>(i), (i % 2) * 5.0});
    }
    points.push_back({1000, 1000});
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> lines = {{0, 300}, {300, 1}};
    const LodLevel level = buildLodLevel(points, lines, 0.1);
    // All 301 points survive: the zigzag swings 5 units against a tolerance of 0.1, and the lone
    // point stays as a line of one.
    ASSERT_EQ(level.points.size(), 301u);
    // 300 points in chunks of 128 sharing an end: 0-127, 127-254, 254-299; then the lone point.
    ASSERT_EQ(level.chunks.size(), 4u);
    EXPECT_EQ(level.chunks[0].first, 0u);
    EXPECT_EQ(level.chunks[0].count, kLodChunkPoints);
    EXPECT_EQ(level.chunks[1].first, 127u);
    EXPECT_EQ(level.chunks[2].first, 254u);
    EXPECT_EQ(level.chunks[2].first + level.chunks[2].count, 300u);
    EXPECT_EQ(level.chunks[3].first, 300u);
    EXPECT_EQ(level.chunks[3].count, 1u);
    EXPECT_EQ(level.chunks[3].line, 1u);
    // The first chunk covers points 0 to 127, so x runs from 0 to 127 and the zigzag's y from 0 to
    // 5.
    EXPECT_EQ(level.chunks[0].bounds, (WorldBounds{0, 0, 127, 5}));
    EXPECT_EQ(level.chunks[3].bounds, (WorldBounds{1000, 1000, 1000, 1000}));
}

}  // namespace
}  // namespace corvane::map
