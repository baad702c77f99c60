/*
 * Names the track formats, parses a user's format choice and recognises a file's format from its
 * first bytes and its name. Recognition tries content before the name: a fixed four-byte signature
 * means KMZ, an XML root element named gpx or kml picks those, then the first non-blank line is
 * tested as an NMEA sentence, a NAV log line and a unicsv header, and only then is the case-folded
 * extension looked up. Choice parsing and naming share one table, with gpsbabel handled beside it
 * because it carries a format name of its own.
 */
#include "import/track_format.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "tracklog/text_encoding.h"

namespace corvane {

namespace {

// Both trackFormatName and parseTrackFormatChoice walk this table in order; Gpsbabel is left out
// because its choice carries a name after the prefix.
constexpr std::array<std::pair<TrackFormat, std::string_view>, 7> kNames = {{
    {TrackFormat::Auto, "auto"},
    {TrackFormat::Nav, "nav"},
    {TrackFormat::Gpx, "gpx"},
    {TrackFormat::Nmea, "nmea"},
    {TrackFormat::Kml, "kml"},
    {TrackFormat::Kmz, "kmz"},
    {TrackFormat::Unicsv, "unicsv"},
}};

constexpr std::string_view kGpsbabelPrefix = "gpsbabel:";

// Keys are lowercase and include the dot, matching a case-folded path extension; two keys lead to
// Nmea.
constexpr std::array<std::pair<std::string_view, TrackFormat>, 7> kExtensions = {{
    {".nav", TrackFormat::Nav},
    {".gpx", TrackFormat::Gpx},
    {".nmea", TrackFormat::Nmea},
    {".nma", TrackFormat::Nmea},
    {".kml", TrackFormat::Kml},
    {".kmz", TrackFormat::Kmz},
    {".csv", TrackFormat::Unicsv},
}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

std::string_view firstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

std::string_view skipBlankLines(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

// The local name of the first element, past the XML declaration, comments and a document type.
std::string_view rootElementName(std::string_view text) {
    std::size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = text.substr(at + 1);
        if (rest.starts_with("?") || rest.starts_with("!")) {
            // A comment runs to its closing marker; a declaration or other markup runs to the next
            // '>'. Either way the search resumes from the terminator found.
            const std::size_t end =
                rest.starts_with("!--") ? text.find("-->", at) : text.find('>', at);
            if (end == std::string_view::npos) {
                return {};
            }
            at = end;
            continue;
        }
        // With no blank, '/' or '>' after the name in the head, the name may be cut off, so
        // nothing is recognised.
        const std::size_t nameEnd = rest.find_first_of(" \t\r\n/>");
        if (nameEnd == std::string_view::npos) {
            return {};
        }
        const std::string_view name = rest.substr(0, nameEnd);
        const std::size_t colon = name.find(':');
        // The prefix is dropped, so "<gpx:gpx ...>" gives "gpx".
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
    return {};
}

// "$GPRMC,": a talker's sentence, two letters of talker and three of type, or a proprietary one.
bool isNmeaSentenceStart(std::string_view line) {
    if (line.size() < 7 || line[0] != '$') {
        return false;
    }
    // A proprietary sentence needs only "$P" and an uppercase letter, yet still at least seven
    // characters; a talker's sentence such as "$GPGGA," needs five uppercase letters and a comma
    // at index 6.
    if (line[1] == 'P' && isUpper(line[2])) {
        return true;
    }
    return isUpper(line[1]) && isUpper(line[2]) && isUpper(line[3]) && isUpper(line[4]) &&
           isUpper(line[5]) && line[6] == ',';
}

// "2008/03/15 12:34:56," or "2008-03-15 ...": a log line begins with its date.
bool isNavLine(std::string_view line) {
    // More than ten characters, four digits, a '/' or '-' at index 4 and a comma anywhere; the
    // rest of the date is not checked.
    return line.size() > 10 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2]) &&
           isDigit(line[3]) && (line[4] == '/' || line[4] == '-') &&
           line.find(',') != std::string_view::npos;
}

// A header with a latitude and a longitude column.
bool isUnicsvHeader(std::string_view line) {
    // Folding case lets "Latitude" match "lat"; a separator character must also appear, so one
    // lone column name does not count.
    const std::string folded = foldCase(line);
    return (folded.find("lat") != std::string::npos || folded.find("y_pos") != std::string::npos) &&
           (folded.find("lon") != std::string::npos || folded.find("lng") != std::string::npos ||
            folded.find("x_pos") != std::string::npos) &&
           folded.find_first_of(",;\t|") != std::string::npos;
}

}  // namespace

std::string_view trackFormatName(TrackFormat format) {
    // Any format found in neither place gives an empty view.
    if (format == TrackFormat::Gpsbabel) {
        return "gpsbabel";
    }
    for (const auto& [candidate, name] : kNames) {
        if (candidate == format) {
            return name;
        }
    }
    return {};
}

TrackFormatChoice TrackFormatChoice::gpsbabel(std::string name) {
    return {TrackFormat::Gpsbabel, std::move(name)};
}

bool isPlainGpsbabelFormatName(std::string_view name) {
    // Only ASCII letters, digits and '_'; an empty name is refused.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return isDigit(c) || (c >= 'a' && c <= 'z') || isUpper(c) || c == '_';
    });
}

TrackFormatChoice parseTrackFormatChoice(std::string_view text) {
    // The prefix matches in any case and needs at least one character after it; "gpsbabel:" alone
    // falls through to the table and is reported as unknown.
    if (text.size() > kGpsbabelPrefix.size() &&
        equalsIgnoringCase(text.substr(0, kGpsbabelPrefix.size()), kGpsbabelPrefix)) {
        const std::string_view name = text.substr(kGpsbabelPrefix.size());
        if (!isPlainGpsbabelFormatName(name)) {
            throw std::invalid_argument("\"" + std::string(name) +
                                        "\" is no gpsbabel format name (letters, digits and _)");
        }
        return TrackFormatChoice::gpsbabel(std::string(name));
    }
    for (const auto& [format, name] : kNames) {
        if (equalsIgnoringCase(text, name)) {
            return {format, {}};
        }
    }
    throw std::invalid_argument("unknown format \"" + std::string(text) +
                                "\": auto, nav, gpx, nmea, kml, kmz, unicsv or gpsbabel:FMT");
}

std::optional<TrackFormat> recogniseTrackFormat(std::string_view head,
                                                const std::filesystem::path& name) {
    // A signature outranks the name, so a KMZ archive saved as ".gpx" is still read as KMZ.
    if (head.starts_with("PK\x03\x04")) {
        return TrackFormat::Kmz;
    }
    std::string_view text = head;
    // This three-byte prefix is removed before blanks are skipped, so the XML and first-line tests
    // see the text after it.
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);
    }
    text = skipBlankLines(text);
    if (text.starts_with("<")) {
        const std::string_view root = rootElementName(text);
        if (root == "gpx") {
            return TrackFormat::Gpx;
        }
        if (root == "kml") {
            return TrackFormat::Kml;
        }
    }
    const std::string_view line = firstLine(text);
    if (isNmeaSentenceStart(line)) {
        return TrackFormat::Nmea;
    }
    if (isNavLine(line)) {
        return TrackFormat::Nav;
    }
    if (isUnicsvHeader(line)) {
        return TrackFormat::Unicsv;
    }
    // The extension is the last resort; ".GPX" folds to ".gpx", and a name without an extension
    // gives nothing.
    const std::string extension = foldCase(name.extension().string());
    for (const auto& [candidate, format] : kExtensions) {
        if (extension == candidate) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace corvane
