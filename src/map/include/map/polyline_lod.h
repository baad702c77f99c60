#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "map/web_mercator.h"

namespace corvane::map {

// The points a line drawn at tolerance needs: the ascending indices of points to keep, the first
// and the last always among them, such that every dropped point lies within tolerance of the line
// through the kept ones. A distance pass drops points closer than tolerance to the last kept one
// (cheap, linear, and it removes most of a dense log), then Douglas-Peucker removes the points of
// nearly straight stretches.
std::vector<std::uint32_t> simplifyPolyline(std::span<const WorldPoint> points, double tolerance);

// How far, in pixels, a simplified line may stray from the real one: less than a pen's width.
inline constexpr double kLodTolerancePixels = 0.8;

// A stretch of a simplified line with its bounding box, so drawing a part of the map reads only
// the stretches that reach into it. Consecutive chunks of one line share their end point.
struct LodChunk {
    WorldBounds bounds;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    // The line (journey run) it belongs to.
    std::uint32_t line = 0;
};

// The lines of a track simplified for one zoom.
struct LodLevel {
    std::vector<WorldPoint> points;
    std::vector<LodChunk> chunks;
};

// Points per chunk: small enough that a tile reads little beyond itself, large enough that the
// chunk list stays short.
inline constexpr std::uint32_t kLodChunkPoints = 128;

// Simplifies each line (given as [first, first + count) ranges of points) at tolerance and cuts
// the results into chunks.
LodLevel buildLodLevel(std::span<const WorldPoint> points,
                       std::span<const std::pair<std::uint32_t, std::uint32_t>> lines,
                       double tolerance);

}  // namespace corvane::map
