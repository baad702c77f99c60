/*
 * Simplifies runs of world points for drawing at a given tolerance and cuts the result into chunks
 * with bounds. simplifyPolyline first drops points close to the last kept one, then runs an
 * iterative Douglas-Peucker over the survivors; both compare squared distances, so no square root
 * is taken. buildLodLevel does this for each line of a shared point array, appends the kept points
 * to one level array and splits each line into chunks of at most kLodChunkPoints points that share
 * their end points.
 */
#include "map/polyline_lod.h"

#include <utility>

namespace corvane::map {

namespace {

double squaredDistance(WorldPoint a, WorldPoint b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Squared distance from p to the segment from a to b.
double squaredSegmentDistance(WorldPoint p, WorldPoint a, WorldPoint b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    if (length == 0) {
        return squaredDistance(p, a);
    }
    // t is where p projects onto the line, clamped so points past either end measure to that end;
    // e.g. a (0,0), b (2,0), p (3,1) gives t 1.5, clamped to 1, and a squared distance of 1 + 1 =
    // 2.
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length, 0.0, 1.0);
    return squaredDistance(p, {a.x + t * dx, a.y + t * dy});
}

// Keeps index 0 and then each point farther than the tolerance from the last kept one; the last
// point is added if it was dropped, so both ends always survive. Needs at least one point.
std::vector<std::uint32_t> radialPass(std::span<const WorldPoint> points, double squaredTolerance) {
    std::vector<std::uint32_t> kept;
    kept.push_back(0);
    for (std::uint32_t i = 1; i < points.size(); ++i) {
        if (squaredDistance(points[i], points[kept.back()]) > squaredTolerance) {
            kept.push_back(i);
        }
    }
    const auto last = static_cast<std::uint32_t>(points.size() - 1);
    if (kept.back() != last) {
        kept.push_back(last);
    }
    return kept;
}

// Douglas-Peucker over the candidates, with a stack of its own: a long log would overflow the
// call stack of the recursive form.
std::vector<std::uint32_t> douglasPeucker(std::span<const WorldPoint> points,
                                          const std::vector<std::uint32_t>& candidates,
                                          double squaredTolerance) {
    std::vector<bool> keep(candidates.size(), false);
    keep.front() = true;
    keep.back() = true;
    std::vector<std::pair<std::size_t, std::size_t>> pending;
    // Each pending pair is a range of candidate positions whose two ends are kept; the farthest
    // interior candidate splits it when it lies beyond the tolerance.
    pending.emplace_back(0, candidates.size() - 1);
    while (!pending.empty()) {
        const auto [first, last] = pending.back();
        pending.pop_back();
        double farthest = 0;
        std::size_t farthestAt = first;
        const WorldPoint a = points[candidates[first]];
        const WorldPoint b = points[candidates[last]];
        for (std::size_t i = first + 1; i < last; ++i) {
            const double distance = squaredSegmentDistance(points[candidates[i]], a, b);
            if (distance > farthest) {
                farthest = distance;
                farthestAt = i;
            }
        }
        // A range with no interior candidate leaves farthest at 0 and is never split, so the loop
        // ends.
        if (farthest > squaredTolerance) {
            keep[farthestAt] = true;
            pending.emplace_back(first, farthestAt);
            pending.emplace_back(farthestAt, last);
        }
    }
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (keep[i]) {
            kept.push_back(candidates[i]);
        }
    }
    return kept;
}

}  // namespace

std::vector<std::uint32_t> simplifyPolyline(std::span<const WorldPoint> points, double tolerance) {
    // Two or fewer points have nothing to remove, and the passes below assume a non-empty input.
    if (points.size() <= 2) {
        std::vector<std::uint32_t> all(points.size());
        for (std::uint32_t i = 0; i < all.size(); ++i) {
            all[i] = i;
        }
        return all;
    }
    // Squared once, so every comparison below stays in squared distances.
    const double squaredTolerance = tolerance * tolerance;
    return douglasPeucker(points, radialPass(points, squaredTolerance), squaredTolerance);
}

LodLevel buildLodLevel(std::span<const WorldPoint> points,
                       std::span<const std::pair<std::uint32_t, std::uint32_t>> lines,
                       double tolerance) {
    LodLevel level;
    for (std::uint32_t line = 0; line < lines.size(); ++line) {
        const auto [first, count] = lines[line];
        // Each line is a first and count into points; the indices simplifyPolyline returns are
        // relative to this stretch.
        const std::span<const WorldPoint> stretch = points.subspan(first, count);
        const auto start = static_cast<std::uint32_t>(level.points.size());
        for (const std::uint32_t index : simplifyPolyline(stretch, tolerance)) {
            level.points.push_back(stretch[index]);
        }
        const auto end = static_cast<std::uint32_t>(level.points.size());
        // A lone point still gets a chunk: it is drawn as a dot.
        for (std::uint32_t from = start; from < end;) {
            LodChunk chunk;
            chunk.first = from;
            // The last chunk of a line may be shorter than kLodChunkPoints.
            chunk.count = std::min(kLodChunkPoints, end - from);
            chunk.line = line;
            for (std::uint32_t i = from; i < from + chunk.count; ++i) {
                chunk.bounds.include(level.points[i]);
            }
            level.chunks.push_back(chunk);
            // The next chunk starts at this one's last point, so the line stays unbroken.
            from += chunk.count > 1 ? chunk.count - 1 : 1;
            // Stops once the only point left is this chunk's last one, which it already draws;
            // e.g. 5 points with chunks of 3 give chunks 0 to 2 and 2 to 4, then from is 4 == end
            // - 1 and the loop ends.
            if (from == end - 1 && chunk.count > 1) {
                break;
            }
        }
    }
    return level;
}

}  // namespace corvane::map
