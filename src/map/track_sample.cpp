/*
 * Copies every record of an open log store into compact TrackSamples, one per row in the same
 * order, turning the store's null fields into presence flags so later code can tell a missing
 * value from a zero. A closed store gives no samples.
 */
#include "map/track_sample.h"

namespace corvane::map {

namespace {

bool holdsPhoto(const TrackPoint& fix) {
    const std::string_view name = fix.fileName.view();
    // A file name made only of blanks counts as no photo.
    return name.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

}  // namespace

std::vector<TrackSample> copyView(const LogStore& store) {
    std::vector<TrackSample> samples;
    if (!store.isOpen()) {
        return samples;
    }
    samples.reserve(store.recordCount());
    for (std::size_t row = 0; row < store.recordCount(); ++row) {
        const TrackPoint& fix = store.viewFix(row);
        TrackSample sample;
        sample.latitude = fix.signedLatitude();
        sample.longitude = fix.signedLongitude();
        // Whole seconds; a time of 0 is later read as having no time.
        sample.time = fix.gpsDateTime.seconds();
        sample.speed = fix.speed;
        sample.altitude = fix.altitude;
        sample.mode = fix.mode;
        sample.journey = fix.journeyIndex;
        // A null coordinate reads as 0: a point in the Gulf of Guinea that was never logged.
        if (!fix.isNull(Field::Latitude) && !fix.isNull(Field::Longitude)) {
            sample.flags |= TrackSample::kHasPosition;
        }
        if (!fix.isNull(Field::Altitude)) {
            sample.flags |= TrackSample::kHasAltitude;
        }
        if (!fix.isNull(Field::Speed)) {
            sample.flags |= TrackSample::kHasSpeed;
        }
        if (holdsPhoto(fix)) {
            sample.flags |= TrackSample::kHoldsPhoto;
        }
        samples.push_back(sample);
    }
    return samples;
}

}  // namespace corvane::map
