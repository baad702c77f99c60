/*
 * Checks a rewritten EXIF block against a reading of the block taken before the rewrite. Both
 * readings come from readWithExiv2; exiv2Objection then tries three checks in turn and reports the
 * first problem it finds. First it looks for new library complaints. Next it looks for any change
 * among tags the rewrite must not touch. Last it checks whether the written GPS tags read back
 * exactly as the position.
 */
#include "exiv2_reread.h"

#include <algorithm>
#include <array>
#include <tuple>

#include <exiv2/value.hpp>

#include "exif_block.h"
#include "exiv2_messages.h"

namespace corvane {

namespace {

constexpr const char* kGpsPointerKey = "Exif.Image.GPSTag";
constexpr const char* kGpsGroup = "GPSInfo";
constexpr std::uint16_t kLastPositionTag = 4;

using TagReading = std::tuple<std::string, int, long, std::string>;

// Tags 0 to 4 of the GPS group and IFD0's GPS pointer are the ones the rewrite writes; all others
// must survive unchanged.
bool isWritten(const Exiv2::Exifdatum& datum) {
    return datum.key() == kGpsPointerKey ||
           (datum.groupName() == kGpsGroup && datum.tag() <= kLastPositionTag);
}

// Every tag the rewrite must leave alone, with its type, count and value, in one order.
std::vector<TagReading> untouchedTags(const Exiv2::ExifData& data) {
    std::vector<TagReading> tags;
    for (const Exiv2::Exifdatum& datum : data) {
        if (!isWritten(datum)) {
            tags.emplace_back(datum.key(), datum.typeId(), datum.count(), datum.toString());
        }
    }
    // Sorting the tuples by key, then type, count and text makes the comparison ignore the order
    // in which tags are stored.
    std::sort(tags.begin(), tags.end());
    return tags;
}

std::optional<std::string> firstDifference(const std::vector<TagReading>& before,
                                           const std::vector<TagReading>& after) {
    const auto [left, right] =
        std::mismatch(before.begin(), before.end(), after.begin(), after.end());
    if (left == before.end() && right == after.end()) {
        return std::nullopt;
    }
    // The key comes from the old reading when it has an entry at the mismatch, otherwise from the
    // new reading's extra entry.
    const std::string& key = std::get<0>(left != before.end() ? *left : *right);
    return "exiv2 reads " + key + " differently after the rewrite";
}

// Compared as numbers: the library writes rationals through the global locale, which may group
// their digits.
bool readsAs(const Exiv2::Exifdatum& datum, const std::array<GpsRational, 3>& parts) {
    // A value that is not unsigned rational, such as a signed or text value, counts as not
    // written.
    const auto* rationals = dynamic_cast<const Exiv2::URationalValue*>(&datum.value());
    if (rationals == nullptr || rationals->value_.size() != parts.size()) {
        return false;
    }
    // Numerators and denominators must match exactly, so 1/2 does not read as 2/4.
    return std::equal(parts.begin(), parts.end(), rationals->value_.begin(),
                      [](const GpsRational& part, const Exiv2::URational& read) {
                          return read.first == part.numerator && read.second == part.denominator;
                      });
}

bool readsAs(const Exiv2::Exifdatum& datum, const std::string& text) {
    return datum.toString() == text;
}

std::optional<std::string> unwritten(const Exiv2::ExifData& data, const GpsPosition& position) {
    const auto check = [&data](const char* key,
                               const auto& expected) -> std::optional<std::string> {
        const auto datum = data.findKey(Exiv2::ExifKey(key));
        if (datum == data.end() || !readsAs(*datum, expected)) {
            return std::string("exiv2 does not read ") + key + " as written";
        }
        return std::nullopt;
    };
    // All five checks run before the loop; the first failure in this order is reported.
    for (auto problem :
         {check("Exif.GPSInfo.GPSVersionID", std::string("2 2 0 0")),
          check("Exif.GPSInfo.GPSLatitudeRef", std::string(1, position.latitudeRef)),
          check("Exif.GPSInfo.GPSLatitude", position.latitude),
          check("Exif.GPSInfo.GPSLongitudeRef", std::string(1, position.longitudeRef)),
          check("Exif.GPSInfo.GPSLongitude", position.longitude)}) {
        if (problem) {
            return problem;
        }
    }
    return std::nullopt;
}

}  // namespace

Exiv2Reading readWithExiv2(std::string_view jpeg, const ExifSegment& segment,
                           const std::filesystem::path& photo) {
    Exiv2Reading reading;
    // The messages are copied, not taken, so when the capture ends they also pass on to the
    // enclosing capture or to standard error.
    const Exiv2MessageCapture capture(photo.string());
    reading.data = decodeExifBlock(jpeg, segment, photo).data;
    reading.messages = capture.messages();
    return reading;
}

std::optional<std::string> exiv2Objection(const Exiv2Reading& before, const Exiv2Reading& after,
                                          const GpsPosition& position) {
    // A complaint the old block already drew is not held against the rewrite.
    for (const std::string& message : after.messages) {
        if (std::find(before.messages.begin(), before.messages.end(), message) ==
            before.messages.end()) {
            return "exiv2 has a new complaint about the rewritten block: " + message;
        }
    }
    if (auto difference = firstDifference(untouchedTags(before.data), untouchedTags(after.data))) {
        return difference;
    }
    return unwritten(after.data, position);
}

}  // namespace corvane
