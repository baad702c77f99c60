/*
 * Writes a GPS position into an XMP sidecar while keeping everything else the sidecar holds.
 * writeGpsSidecar reads the existing packet, decodes it with exiv2, and returns false when
 * latitude, longitude and version already read as wanted. Otherwise it sets those three properties
 * on a copy, re-encodes it with the old rdf:about put back, and decodes the result once more. The
 * new text replaces the file only when that read-back shows the position as written, every other
 * property unchanged and the same described resource; anything else throws PhotoRefusedError.
 */
#include "geotag/xmp_sidecar.h"

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <regex>

#include <exiv2/xmp_exiv2.hpp>

#include "exiv2_messages.h"
#include "exiv2_setup.h"
#include "geotag/gps_tag_writer.h"
#include "photo_file.h"

namespace corvane {

namespace {

constexpr const char* kLatitudeKey = "Xmp.exif.GPSLatitude";
constexpr const char* kLongitudeKey = "Xmp.exif.GPSLongitude";
constexpr const char* kVersionKey = "Xmp.exif.GPSVersionID";
constexpr const char* kVersion = "2.2.0.0";
// Sidecars hold a few kilobytes; anything this large was never one.
constexpr std::uintmax_t kLargestSidecar = 16 * 1024 * 1024;
constexpr int kMinuteDecimals = 8;

double valueOf(const GpsRational& rational) {
    // A zero denominator is read as 1, so a malformed rational yields its numerator instead of
    // dividing by zero.
    return static_cast<double>(rational.numerator) /
           (rational.denominator == 0 ? 1 : rational.denominator);
}

std::string coordinateText(const std::array<GpsRational, 3>& parts, char reference) {
    // Seconds fold into decimal minutes and degrees are rounded to a whole number: 48, 51 and 30
    // with reference N give minutes 51.5 and the text "48,51.50000000N".
    const double minutes = valueOf(parts[1]) + valueOf(parts[2]) / 60;
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, minutes,
                                   std::chars_format::fixed, kMinuteDecimals)
                         .ptr;
    return std::to_string(static_cast<long long>(std::llround(valueOf(parts[0])))) + ',' +
           std::string(buffer, end) + reference;
}

std::string refusal(const std::filesystem::path& sidecar, const std::string& reason) {
    return "The sidecar \"" + sidecar.string() + "\" was not written: " + reason;
}

// The sidecar's text; empty when there is none yet.
std::string existingPacket(const std::filesystem::path& sidecar) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(sidecar, error);
    // A missing sidecar gives an empty packet, so the write starts from no properties.
    if (status.type() == std::filesystem::file_type::not_found) {
        return {};
    }
    if (status.type() != std::filesystem::file_type::regular) {
        // Never opened: a FIFO would block the run and a device might never end.
        throw PhotoRefusedError(refusal(sidecar, "it is not a regular file"));
    }
    // With an error code, file_size reports the largest uintmax_t when the size cannot be read, so
    // an unreadable size is refused as too large.
    if (std::filesystem::file_size(sidecar, error) > kLargestSidecar) {
        throw PhotoRefusedError(refusal(sidecar, "it is too large to be an XMP sidecar"));
    }
    return PhotoFile(sidecar, "sidecar").readAll();
}

Exiv2::XmpData decoded(const std::string& packet, const std::filesystem::path& sidecar) {
    Exiv2::XmpData xmp;
    if (Exiv2::XmpParser::decode(xmp, packet) != 0) {
        throw PhotoRefusedError(refusal(sidecar, "it does not hold a readable XMP packet"));
    }
    return xmp;
}

// Every property but the three written, as key and type with the value's text.
std::map<std::string, std::string> otherProperties(const Exiv2::XmpData& xmp) {
    std::map<std::string, std::string> properties;
    for (const Exiv2::Xmpdatum& datum : xmp) {
        const std::string key = datum.key();
        if (key != kLatitudeKey && key != kLongitudeKey && key != kVersionKey) {
            // The type name goes in with the text, so a property whose type changes counts as
            // changed even when its text stays the same.
            properties[key] =
                std::string(datum.typeName() ? datum.typeName() : "") + ' ' + datum.toString();
        }
    }
    return properties;
}

std::optional<std::string> textOf(const Exiv2::XmpData& xmp, const char* key) {
    const auto found = xmp.findKey(Exiv2::XmpKey(key));
    if (found == xmp.end()) {
        return std::nullopt;
    }
    return found->toString();
}

bool holdsPosition(const Exiv2::XmpData& xmp, const XmpGpsTexts& texts) {
    // All three must match as exact text, so the same place stored with other precision does not
    // count as held and is rewritten.
    return textOf(xmp, kLatitudeKey) == texts.latitude &&
           textOf(xmp, kLongitudeKey) == texts.longitude && textOf(xmp, kVersionKey) == kVersion;
}

// The resource the packet describes (rdf:about), which the library does not keep: as the
// attribute's text, entities and all.
std::string describedResource(const std::string& packet) {
    // Takes the first rdf:about in the packet, quoted either way; group 1 holds a double-quoted
    // value, group 2 a single-quoted one.
    static const std::regex about(R"re(rdf:about\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
    std::smatch match;
    if (!std::regex_search(packet, match, about)) {
        return {};
    }
    if (match[1].matched) {
        return match[1].str();
    }
    // Escaping the double quotes lets the value sit between double quotes in encoded, and makes it
    // compare equal to what the re-encoded packet then holds.
    return std::regex_replace(match[2].str(), std::regex("\""), "&quot;");
}

std::string encoded(const Exiv2::XmpData& xmp, const std::string& resource,
                    const std::filesystem::path& sidecar) {
    std::string packet;
    if (Exiv2::XmpParser::encode(
            packet, xmp,
            Exiv2::XmpParser::omitPacketWrapper | Exiv2::XmpParser::useCompactFormat) != 0) {
        throw PhotoRefusedError(refusal(sidecar, "exiv2 cannot write its XMP packet"));
    }
    // Only the first empty rdf:about in the encoder's output takes the old name; if the output
    // holds none, the packet is left as encoded.
    if (!resource.empty()) {
        const std::string unnamed = "rdf:about=\"\"";
        const std::size_t at = packet.find(unnamed);
        if (at != std::string::npos) {
            packet.replace(at, unnamed.size(), "rdf:about=\"" + resource + "\"");
        }
    }
    // The packet wrapper is omitted, so the text opens with an XML declaration instead.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + packet;
}

// What is wrong with the new packet, read back: a property that vanished, appeared or changed,
// a position that does not read as written, a resource that changed its name.
std::optional<std::string> objection(const std::string& oldPacket, const Exiv2::XmpData& before,
                                     const std::string& newPacket, const XmpGpsTexts& texts,
                                     const std::filesystem::path& sidecar) {
    // An unreadable new packet throws here through decoded, before any comparison.
    const Exiv2::XmpData after = decoded(newPacket, sidecar);
    if (!holdsPosition(after, texts)) {
        return "the position does not read back as written";
    }
    // Both sides leave out the three GPS keys, which are checked by holdsPosition above.
    if (otherProperties(after) != otherProperties(before)) {
        return "exiv2 would not keep every other property it holds";
    }
    if (describedResource(newPacket) != describedResource(oldPacket)) {
        return "the resource it describes would lose its name";
    }
    return std::nullopt;
}

}  // namespace

XmpGpsTexts xmpGpsTexts(const GpsPosition& position) {
    return {coordinateText(position.latitude, position.latitudeRef),
            coordinateText(position.longitude, position.longitudeRef)};
}

bool writeGpsSidecar(const std::filesystem::path& sidecar, const GpsPosition& position) {
    prepareExiv2();
    const Exiv2MessageCapture messages(sidecar.string());
    const std::string oldPacket = existingPacket(sidecar);
    const Exiv2::XmpData before = decoded(oldPacket, sidecar);
    const XmpGpsTexts texts = xmpGpsTexts(position);
    // False means nothing was written because the sidecar already holds this position.
    if (holdsPosition(before, texts)) {
        return false;
    }
    // A copy is edited so that before stays intact for the comparison in objection.
    Exiv2::XmpData xmp = before;
    xmp[kLatitudeKey] = texts.latitude;
    xmp[kLongitudeKey] = texts.longitude;
    xmp[kVersionKey] = kVersion;
    // The resource name comes from the old text, because the decoded data does not keep it.
    const std::string newPacket = encoded(xmp, describedResource(oldPacket), sidecar);
    if (const auto wrong = objection(oldPacket, before, newPacket, texts, sidecar)) {
        throw PhotoRefusedError(refusal(sidecar, *wrong));
    }
    // Reached only once objection has found nothing wrong with the new packet.
    replaceUserFile(sidecar, newPacket);
    return true;
}

}  // namespace corvane
