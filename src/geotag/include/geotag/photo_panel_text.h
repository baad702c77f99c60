#pragma once

#include <string>

#include "geotag/photo_exif.h"

namespace corvane {

// The three lines under the photo view.
struct PhotoPanelTexts {
    std::string dateTime;
    std::string longitude;
    std::string latitude;
};

// "Date Time: 2008:05:12 13:45:10", "Longitude: E D: 113  M: 54. S: 12.24" and
// "Latitude: N D: 22  M: 32. S: 35.16" for a tagged photo; an EXIF block without GPS tags shows
// empty references and zeros; a photo without EXIF leaves all three empty.
PhotoPanelTexts photoPanelTexts(const PhotoExif& exif);

}  // namespace corvane
