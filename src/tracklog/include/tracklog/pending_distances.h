#pragma once

#include <cstddef>
#include <vector>

#include "tracklog/geo_distance.h"

namespace corvane {

// The positions of a walk along the accepted fixes whose distances are added up later, all at
// once: the distances are independent of each other and are worked out on two threads, while the
// total is still summed one pair at a time in walk order, exactly as adding them one by one would.
//
// A position counts when it differs from the last counted one and lies at a distance other than 0
// from it; only counted positions start the next distance.
class PendingDistances {
public:
    // Adds a position in signed degrees. One equal to the position added last is left out.
    void add(double latitude, double longitude);

    // Positions added since the last settle, the last counted one before it included; a mark for
    // the total as it will stand once every position added so far has counted.
    std::size_t size() const { return positions_.size(); }
    void reserve(std::size_t count) { positions_.reserve(count); }

    // Adds the distances (GeoDistance in unit, each taken as a double) between successive counted
    // positions to total, in order, and returns total as it stood after the first mark positions.
    // Afterwards only the last counted position remains, as the start of the next distance.
    long double settle(int unit, long double& total, std::size_t mark);

    using Position = GeoPoint;

private:
    std::vector<Position> positions_;
};

}  // namespace corvane
