/*
 * Builds the columns of a time and distance profile from track samples: one row per timed sample
 * that is not a landmark, holding its seconds since the first such sample, its altitude and speed
 * (NaN when absent) and a running distance in metres. Rows are grouped into journeys, each a range
 * of row positions sharing mode and journey. The lookups binary-search the row and axis columns,
 * treating them as sorted, and columnEnvelope reduces a value column to a low and high per screen
 * column for drawing.
 */
#include "map/profile_series.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tracklog/geo_distance.h"

namespace corvane::map {

namespace {

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

}  // namespace

ProfileSeries::ProfileSeries(std::span<const TrackSample> samples) {
    std::vector<GeoPoint> walk;
    // For each positioned sample of the walk: its index in the series, and its journey.
    std::vector<std::size_t> walkIndex;
    for (std::uint32_t row = 0; row < samples.size(); ++row) {
        const TrackSample& sample = samples[row];
        // Samples with no time, and landmarks, get no row at all.
        if (sample.time == 0 || sample.landmark()) {
            continue;
        }
        if (rows_.empty()) {
            // Seconds are counted from the first kept sample.
            startSeconds_ = sample.time;
        }
        const TrackSample* previous = rows_.empty() ? nullptr : &samples[rows_.back()];
        if (previous == nullptr || previous->mode != sample.mode ||
            previous->journey != sample.journey) {
            // A change of mode or journey from the previous kept row opens a new range, empty at
            // the current row count; the next step widens it by one.
            journeys_.emplace_back(rows_.size(), rows_.size());
        }
        ++journeys_.back().second;
        if (sample.has(TrackSample::kHasPosition)) {
            walk.push_back({sample.latitude, sample.longitude});
            walkIndex.push_back(rows_.size());
        }
        rows_.push_back(row);
        seconds_.push_back(static_cast<double>(sample.time - startSeconds_));
        altitudes_.push_back(
            sample.has(TrackSample::kHasAltitude) ? static_cast<float>(sample.altitude) : kNoValue);
        speeds_.push_back(sample.has(TrackSample::kHasSpeed) ? static_cast<float>(sample.speed)
                                                             : kNoValue);
    }
    std::vector<double> steps(walk.size(), 0.0);
    if (walk.size() > 1) {
        // steps[w] is read below as the kilometres from walk point w - 1 to w; with one point or
        // none it stays all zero.
        GeoDistancesAlong(kUnitKilometres, walk, steps);
    }
    metres_.assign(rows_.size(), 0.0);
    for (std::size_t w = 1; w < walk.size(); ++w) {
        const TrackSample& before = samples[rows_[walkIndex[w - 1]]];
        const TrackSample& here = samples[rows_[walkIndex[w]]];
        // A step across a change of mode or journey adds no distance, so gaps between journeys are
        // not counted.
        if (before.mode == here.mode && before.journey == here.journey) {
            metres_[walkIndex[w]] = steps[w] * 1000.0;
        }
    }
    // Steps become the running total; fixes without a position keep the distance so far.
    for (std::size_t i = 1; i < metres_.size(); ++i) {
        metres_[i] += metres_[i - 1];
    }
}

// The smallest and largest values that are not NaN, or none when the column is empty or every
// value is missing.
std::optional<ColumnSpan> ProfileSeries::valueRange(ProfileQuantity quantity) const {
    std::optional<ColumnSpan> range;
    for (const float value : values(quantity)) {
        if (std::isnan(value)) {
            continue;
        }
        if (!range) {
            range = ColumnSpan{value, value};
        }
        range->low = std::min(range->low, value);
        range->high = std::max(range->high, value);
    }
    return range;
}

std::optional<std::size_t> ProfileSeries::indexOfRow(std::uint32_t row) const {
    // rows_ is filled in rising sample order, so a binary search finds a row's position, or none
    // if the row was skipped.
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), row);
    if (found == rows_.end() || *found != row) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - rows_.begin());
}

std::optional<std::size_t> ProfileSeries::nearestIndex(ProfileAxis along, double x) const {
    const std::span<const double> xs = axis(along);
    if (xs.empty()) {
        return std::nullopt;
    }
    // after is the first x not below the target; the two ends of the axis clamp to its first and
    // last index.
    const auto after = std::lower_bound(xs.begin(), xs.end(), x);
    if (after == xs.begin()) {
        return 0;
    }
    if (after == xs.end()) {
        return xs.size() - 1;
    }
    const auto before = after - 1;
    // On a tie the earlier fix wins: the first of a run of equal times.
    const auto chosen = (x - *before <= *after - x) ? before : after;
    const auto value = *chosen;
    // Searches again for the chosen value so that equal times give the first index of their run;
    // e.g. xs 0, 5, 5, 9 and x 6 picks 5 and returns 1, not 2.
    return static_cast<std::size_t>(std::lower_bound(xs.begin(), xs.end(), value) - xs.begin());
}

std::optional<std::pair<std::size_t, std::size_t>> ProfileSeries::indicesWithin(ProfileAxis along,
                                                                                double from,
                                                                                double to) const {
    const std::span<const double> xs = axis(along);
    // An inclusive range of positions with from <= x <= to; none when no x falls inside or when to
    // < from.
    const auto first = std::lower_bound(xs.begin(), xs.end(), from);
    const auto end = std::upper_bound(xs.begin(), xs.end(), to);
    if (first >= end) {
        return std::nullopt;
    }
    return std::pair{static_cast<std::size_t>(first - xs.begin()),
                     static_cast<std::size_t>(end - xs.begin()) - 1};
}

std::vector<std::optional<ColumnSpan>> columnEnvelope(std::span<const double> xs,
                                                      std::span<const float> values, double from,
                                                      double to, int columns) {
    // One slot per column, empty where no value falls; a reversed or NaN range leaves every slot
    // empty.
    std::vector<std::optional<ColumnSpan>> envelope(static_cast<std::size_t>(std::max(columns, 0)));
    if (columns <= 0 || !(to >= from)) {
        return envelope;
    }
    // A zero-width range puts every value in the first column.
    const double width = to > from ? (to - from) / columns : 1.0;
    for (auto x = std::lower_bound(xs.begin(), xs.end(), from); x != xs.end() && *x <= to; ++x) {
        const std::size_t index = static_cast<std::size_t>(x - xs.begin());
        const float value = values[index];
        if (std::isnan(value)) {
            continue;
        }
        // Clamped so x == to lands in the last column; e.g. from 0, to 10 and 5 columns put x 10
        // at 5, clamped to 4.
        const auto column =
            std::min(static_cast<std::size_t>((*x - from) / width), envelope.size() - 1);
        std::optional<ColumnSpan>& span = envelope[column];
        if (!span) {
            span = ColumnSpan{value, value};
        }
        span->low = std::min(span->low, value);
        span->high = std::max(span->high, value);
    }
    return envelope;
}

}  // namespace corvane::map
