#include "tracklog/pending_distances.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tracklog/geo_distance.h"

namespace corvane {
namespace {

// A drive of n fixes, a few metres apart, turning now and then, with a jump between journeys.
std::vector<GeoPoint> drive(std::size_t n) {
    std::vector<GeoPoint> points;
    double latitude = 22.48159;
    double longitude = 113.925135;
    for (std::size_t i = 0; i < n; ++i) {
        const double heading = static_cast<double>(i % 997) * 0.0063;
        latitude += 2e-5 * std::cos(heading);
        longitude -= 2.5e-5 * std::sin(heading);
        if (i % 50'000 == 49'999) {
            latitude -= 0.7;  // the next journey starts elsewhere
        }
        points.push_back({latitude, longitude});
    }
    return points;
}

// What adding the distances one pair at a time gives: the value settle must reproduce exactly.
long double sumPairByPair(const std::vector<GeoPoint>& points, int unit) {
    long double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total +=
            static_cast<double>(GeoDistance(unit, points[i - 1].latitude, points[i - 1].longitude,
                                            points[i].latitude, points[i].longitude));
    }
    return total;
}

// Small walks run on the caller's thread, long ones on two; both sum in walk order.
TEST(PendingDistancesTest, SumsExactlyAsPairByPair) {
    for (const std::size_t n : {std::size_t{2}, std::size_t{300}, std::size_t{250'001}}) {
        for (const int unit : {0, 1, 2}) {
            const std::vector<GeoPoint> points = drive(n);
            PendingDistances pending;
            for (const GeoPoint& point : points) {
                pending.add(point.latitude, point.longitude);
            }
            long double total = 0;
            pending.settle(unit, total, 0);
            EXPECT_EQ(total, sumPairByPair(points, unit)) << n << " fixes, unit " << unit;
        }
    }
}

TEST(PendingDistancesTest, AlongAWalkEqualsOneCallPerPair) {
    const std::vector<GeoPoint> points = drive(1000);
    std::vector<double> distances(points.size());
    GeoDistancesAlong(0, points, distances);
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_EQ(distances[i], static_cast<double>(
                                    GeoDistance(0, points[i - 1].latitude, points[i - 1].longitude,
                                                points[i].latitude, points[i].longitude)))
            << i;
    }
}

// The total after the first `mark` positions, whatever the positions repeated in between.
TEST(PendingDistancesTest, TotalAtAMark) {
    const std::vector<GeoPoint> points = drive(10);
    PendingDistances pending;
    pending.add(points[0].latitude, points[0].longitude);
    pending.add(points[1].latitude, points[1].longitude);
    pending.add(points[1].latitude, points[1].longitude);  // left out: the same position
    pending.add(points[2].latitude, points[2].longitude);
    const std::size_t mark = pending.size();
    EXPECT_EQ(mark, 3u);
    pending.add(points[3].latitude, points[3].longitude);
    long double total = 5;
    const long double atMark = pending.settle(0, total, mark);
    const std::vector<GeoPoint> firstThree(points.begin(), points.begin() + 3);
    const std::vector<GeoPoint> firstFour(points.begin(), points.begin() + 4);
    EXPECT_EQ(atMark, 5 + sumPairByPair(firstThree, 0));
    EXPECT_EQ(total, 5 + sumPairByPair(firstFour, 0));
    // Only the last position is kept, as the start of what comes next.
    EXPECT_EQ(pending.size(), 1u);
}

TEST(PendingDistancesTest, NothingToMeasure) {
    PendingDistances pending;
    long double total = 1.5L;
    EXPECT_EQ(pending.settle(0, total, 0), 1.5L);
    pending.add(10, 20);
    pending.add(10, 20);
    EXPECT_EQ(pending.settle(0, total, 2), 1.5L);
    EXPECT_EQ(total, 1.5L);
}

}  // namespace
}  // namespace corvane
