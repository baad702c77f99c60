// Any bytes as a photo to geotag: the writer returns the new JPEG, nothing (no EXIF block), or
// throws its read or refusal error, and nothing else may happen. A JPEG it wrote must take the same
// position again without a byte changing, since the second write finds every tag in place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "geotag/gps_tag_writer.h"

namespace {

corvane::GpsPosition somewhere() {
    corvane::GpsPosition position;
    position.latitudeRef = 'S';
    position.latitude = {{{22, 1}, {32, 1}, {355560, 10000}}};
    position.longitudeRef = 'W';
    position.longitude = {{{113, 1}, {57, 1}, {155560, 10000}}};
    return position;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const corvane::GpsPosition position = somewhere();
    std::optional<std::string> written;
    try {
        written = corvane::jpegWithGpsPosition(
            std::string_view(reinterpret_cast<const char*>(data), size), position);
    } catch (const corvane::PhotoReadError&) {
        return 0;
    } catch (const corvane::PhotoRefusedError&) {
        return 0;
    }
    if (written && corvane::jpegWithGpsPosition(*written, position) != written) {
        std::abort();
    }
    return 0;
}
