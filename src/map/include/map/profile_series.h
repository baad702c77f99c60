#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "map/track_sample.h"
#include "tracklog/date_time.h"

namespace corvane::map {

// What the profile's horizontal axis measures.
enum class ProfileAxis { Time, Distance };
// What its vertical axes measure.
enum class ProfileQuantity { Altitude, Speed };

// The lowest and highest value that falls into one column of a drawing.
struct ColumnSpan {
    float low = 0;
    float high = 0;
    bool operator==(const ColumnSpan&) const = default;
};

// The view's track fixes that have a time, as the profile draws them: seconds from the first
// fix, metres travelled (along each journey; nothing is added across the gap between journeys or
// for fixes without a position), altitude and speed (NaN where the log has none), and the view
// row of each. Both axes only ever grow, because the view is ordered by time.
class ProfileSeries {
public:
    ProfileSeries() = default;
    explicit ProfileSeries(std::span<const TrackSample> samples);

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    std::span<const double> axis(ProfileAxis axis) const {
        return axis == ProfileAxis::Time ? seconds_ : metres_;
    }
    std::span<const float> values(ProfileQuantity quantity) const {
        return quantity == ProfileQuantity::Altitude ? altitudes_ : speeds_;
    }
    std::span<const std::uint32_t> rows() const { return rows_; }
    // Runs of samples of one journey, as [first, end) index pairs: a profile draws each journey
    // as one unbroken line and leaves the gaps between journeys open.
    std::span<const std::pair<std::size_t, std::size_t>> journeys() const { return journeys_; }
    DateTime timeAt(std::size_t index) const {
        return DateTime::fromSeconds(startSeconds_ + static_cast<std::int64_t>(seconds_[index]));
    }

    // The lowest and highest value of quantity; none when the log holds none.
    std::optional<ColumnSpan> valueRange(ProfileQuantity quantity) const;
    // The sample of a view row; none for a row the profile leaves out.
    std::optional<std::size_t> indexOfRow(std::uint32_t row) const;
    // The sample nearest to x along axis; none when the series is empty.
    std::optional<std::size_t> nearestIndex(ProfileAxis axis, double x) const;
    // The first and last sample whose position along axis lies from `from` to `to`, both
    // included; none when no sample does.
    std::optional<std::pair<std::size_t, std::size_t>> indicesWithin(ProfileAxis axis, double from,
                                                                     double to) const;

private:
    std::int64_t startSeconds_ = 0;
    std::vector<double> seconds_;
    std::vector<double> metres_;
    std::vector<float> altitudes_;
    std::vector<float> speeds_;
    std::vector<std::uint32_t> rows_;
    std::vector<std::pair<std::size_t, std::size_t>> journeys_;
};

// For a drawing columns wide of positions from `from` to `to`: the lowest and highest value of
// the samples that fall into each column (positions xs, ascending; NaN values skipped); none for a
// column without a value. Column c covers [from + c w, from + (c + 1) w); the last one includes
// `to`. Linear in the samples drawn, so a million-fix profile redraws in a few milliseconds.
std::vector<std::optional<ColumnSpan>> columnEnvelope(std::span<const double> xs,
                                                      std::span<const float> values, double from,
                                                      double to, int columns);

}  // namespace corvane::map
