#include "geotag/photo_panel_text.h"

#include "tracklog/value_text.h"

namespace corvane {

namespace {

// The pieces stand as users have long read them, odd blanks and the point after the minutes
// included.
std::string coordinateText(std::string_view caption, const ExifGpsCoordinate& coordinate) {
    const auto& [degrees, minutes, seconds] = coordinate.degreesMinutesSeconds;
    return std::string(caption) + coordinate.reference + " D: " + formatFloat(degrees) + " " +
           " M: " + formatFloat(minutes) + "." + " S: " + formatFloat(seconds);
}

}  // namespace

PhotoPanelTexts photoPanelTexts(const PhotoExif& exif) {
    if (!exif.hasExif) {
        return {};
    }
    return {"Date Time: " + exif.dateTimeOriginal, coordinateText("Longitude: ", exif.longitude),
            coordinateText("Latitude: ", exif.latitude)};
}

}  // namespace corvane
