#include "tracklog/pending_distances.h"

#include <system_error>
#include <thread>

#include "tracklog/geo_distance.h"

namespace corvane {

namespace {

using Position = PendingDistances::Position;

// Below this many pairs a second thread costs more than it saves.
constexpr std::size_t kPairsPerThread = 50'000;

std::vector<double> measureAllPairs(const std::vector<Position>& positions, int unit) {
    std::vector<double> distances(positions.size());
    const std::size_t pairs = positions.size() - 1;
    const std::span<const Position> walk(positions);
    const std::span<double> measured(distances);
    if (pairs < 2 * kPairsPerThread) {
        GeoDistancesAlong(unit, walk, measured);
        return distances;
    }
    // The second half starts one position early: its first pair begins there.
    const std::size_t middle = 1 + pairs / 2;
    try {
        std::jthread second([&] {
            GeoDistancesAlong(unit, walk.subspan(middle - 1), measured.subspan(middle - 1));
        });
        GeoDistancesAlong(unit, walk.first(middle), measured.first(middle));
    } catch (const std::system_error&) {
        // No thread to be had: the caller's thread measures everything.
        GeoDistancesAlong(unit, walk, measured);
    }
    return distances;
}

}  // namespace

void PendingDistances::add(double latitude, double longitude) {
    const Position position{latitude, longitude};
    if (positions_.empty() || !(positions_.back() == position)) {
        positions_.push_back(position);
    }
}

long double PendingDistances::settle(int unit, long double& total, std::size_t mark) {
    long double totalAtMark = total;
    if (positions_.size() < 2) {
        return totalAtMark;
    }
    const std::vector<double> distances = measureAllPairs(positions_, unit);
    // The pairs were measured between neighbours, which always differ. Where a position did not
    // count (a distance of 0 between different positions), the next one is measured again from
    // the last that did, unless it is that very position.
    std::size_t counted = 0;
    for (std::size_t i = 1; i < positions_.size(); ++i) {
        double distance = distances[i];
        if (counted != i - 1) {
            distance = positions_[i] == positions_[counted]
                           ? 0
                           : static_cast<double>(GeoDistance(
                                 unit, positions_[counted].latitude, positions_[counted].longitude,
                                 positions_[i].latitude, positions_[i].longitude));
        }
        if (distance != 0) {
            total += distance;
            counted = i;
        }
        if (i + 1 == mark) {
            totalAtMark = total;
        }
    }
    positions_ = {positions_[counted]};
    return totalAtMark;
}

}  // namespace corvane
