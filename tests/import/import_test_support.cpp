/*
 * These helpers support the import tests. importData and importFile find and read files under the
 * test data directory. importError reduces a TrackImportError to its reason, checking the path and
 * line it names. expectFix and expectFixes compare fixes with ExpectedFix values. RecordingHandler
 * turns XML handler calls into text lines, and readWithGpsbabel runs gpsbabel to get its unicsv
 * points for comparison.
 */
#include "import_test_support.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <sstream>

#include "child_process.h"
#include "test_paths.h"
#include "tracklog/date_time.h"
#include "tracklog/geo_distance.h"

namespace corvane::test {

std::filesystem::path importData(const std::string& name) {
    return dataDir() / "import" / name;
}

ImportedLog importFile(const std::string& name, const ImportOptions& options) {
    return importTrackFile(importData(name), options);
}

// A successful import gives "no error".
std::string importError(const std::string& name, const ImportOptions& options) {
    try {
        importFile(name, options);
    } catch (const TrackImportError& error) {
        const std::string path = importData(name).string();
        EXPECT_EQ(error.file(), importData(name));
        const std::string text = error.what();
        // A message with no line is "<path>: reason", and the text after that prefix is returned.
        // The std::min keeps substr in range when the prefix check has failed on a shorter text.
        if (error.line() == 0) {
            EXPECT_TRUE(text.starts_with(path + ": ")) << text;
            return text.substr(std::min(text.size(), path.size() + 2));
        }
        // A message with a line must end " (<path>, line N)", and it is returned as "line N: "
        // plus the bare reason.
        const std::string place = " (" + path + ", line " + std::to_string(error.line()) + ")";
        EXPECT_TRUE(text.ends_with(place)) << text;
        return "line " + std::to_string(error.line()) + ": " + error.reason();
    }
    return "no error";
}

// Kilometres divided by hours. For example, 1 km over 10 seconds is 1 / (10 / 3600) = 360 km/h.
double kmhBetween(double lat1, double lon1, double lat2, double lon2, double seconds) {
    return static_cast<double>(GeoDistance(kUnitKilometres, lat1, lon1, lat2, lon2)) /
           (seconds / 3600);
}

std::string timeText(const TrackPoint& fix) {
    return fix.gpsDateTime.isNull() ? std::string() : formatLogDateTime(fix.gpsDateTime);
}

void expectFix(const TrackPoint& fix, const ExpectedFix& expected) {
    EXPECT_NEAR(fix.signedLatitude(), expected.latitude, 1e-9);
    EXPECT_NEAR(fix.signedLongitude(), expected.longitude, 1e-9);
    // A latitude or longitude of exactly 0 is expected to carry N or E. The stored magnitudes must
    // never be negative, since the sign lives in the hemisphere letter.
    EXPECT_EQ(fix.ns.view(), expected.latitude < 0 ? "S" : "N");
    EXPECT_EQ(fix.ew.view(), expected.longitude < 0 ? "W" : "E");
    EXPECT_GE(fix.latitude, 0);
    EXPECT_GE(fix.longitude, 0);
    EXPECT_EQ(timeText(fix), expected.time);
    EXPECT_EQ(fix.isNull(Field::Altitude), !expected.altitude.has_value());
    if (expected.altitude) {
        EXPECT_EQ(fix.altitude, *expected.altitude);
    }
    EXPECT_EQ(fix.isNull(Field::Speed), !expected.speed.has_value());
    if (expected.speed) {
        // The speed tolerance is relative, 1e-6 of the expected speed, with a floor of 1e-6 for
        // speeds under 1 km/h.
        EXPECT_NEAR(fix.speed, *expected.speed, 1e-6 * std::max(1.0, *expected.speed));
    }
    EXPECT_EQ(fix.mode, expected.mode);
    EXPECT_EQ(fix.journeyIndex, expected.journey);
    // Every fix checked here must have an empty path and file name.
    EXPECT_TRUE(fix.path.empty());
    EXPECT_TRUE(fix.fileName.empty());
}

void expectFixes(const std::vector<TrackPoint>& fixes, const std::vector<ExpectedFix>& expected) {
    // ASSERT returns at once when the counts differ, so the indexing below stays in range.
    // SCOPED_TRACE tags each failure with its fix index.
    ASSERT_EQ(fixes.size(), expected.size());
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        SCOPED_TRACE("fix " + std::to_string(i));
        expectFix(fixes[i], expected[i]);
    }
}

namespace {

std::string nameText(const import::XmlName& name) {
    // Namespaced names print as "{space}local", and unqualified names as the bare local name.
    return name.space.empty() ? std::string(name.local)
                              : "{" + std::string(name.space) + "}" + std::string(name.local);
}

// The fields of a unicsv line: a field in double quotes may hold commas and, doubled, quotes.
std::vector<std::string> csvFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        std::string field;
        // In a quoted field, a doubled quote adds one quote. For example, "a""b" reads as a"b,
        // with at left just after the closing quote. Any text from there up to the next comma is
        // appended.
        if (at < line.size() && line[at] == '"') {
            for (++at; at < line.size(); ++at) {
                if (line[at] == '"' && (at + 1 >= line.size() || line[++at] != '"')) {
                    break;
                }
                field.push_back(line[at]);
            }
        }
        // find gives npos when no comma is left. The min clamps that to the size, which ends the
        // loop after the last field, so an empty line gives one empty field.
        const std::size_t comma = std::min(line.find(',', at), line.size());
        field.append(line.substr(at, comma - at));
        fields.push_back(field);
        if (comma == line.size()) {
            return fields;
        }
        at = comma + 1;
    }
}

double number(const std::string& text) {
    double value = 0;
    // When from_chars fails, value keeps 0, so an empty or unreadable field reads as 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

void RecordingHandler::dropBlankText() {
    // A trailing text event made only of spaces, tabs and line breaks is removed. This is called
    // before each start and end event, so blanks between elements never show.
    if (!events.empty() && events.back().starts_with("text ") &&
        events.back().find_first_not_of(" \t\r\n", 5) == std::string::npos) {
        events.pop_back();
    }
}

void RecordingHandler::startElement(const import::XmlName& name,
                                    std::span<const import::XmlAttribute> attributes) {
    dropBlankText();
    std::string line = "start " + nameText(name);
    for (const import::XmlAttribute& attribute : attributes) {
        line += " " + nameText(attribute.name) + "=" + std::string(attribute.value);
    }
    events.push_back(line);
}

void RecordingHandler::characters(std::string_view text) {
    // Consecutive character calls join into one text event, however the parser splits the text.
    if (!events.empty() && events.back().starts_with("text ")) {
        events.back().append(text);
    } else {
        events.push_back("text " + std::string(text));
    }
}

void RecordingHandler::endElement(const import::XmlName& name) {
    dropBlankText();
    events.push_back("end " + nameText(name));
}

std::vector<BabelPoint> readWithGpsbabel(const std::string& format,
                                         const std::filesystem::path& file,
                                         const std::string& selection) {
    import::ChildProcess child(
        {"gpsbabel", selection, "-i", format, "-f", file.string(), "-o", "unicsv", "-F", "-"},
        {"TZ=UTC"});
    std::string output;
    char buffer[4096];
    // Output is read until readOutput returns 0. The exit status must then be 0, and gpsbabel's
    // error text is shown otherwise.
    while (const std::size_t count = child.readOutput(buffer, sizeof buffer, nullptr)) {
        output.append(buffer, count);
    }
    EXPECT_EQ(child.wait(), 0) << child.errorText();
    std::istringstream lines(output);
    std::string line;
    const auto nextLine = [&] {
        if (!std::getline(lines, line)) {
            return false;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return true;
    };
    // The first line is the header. column gives header.size() for a missing name, so fields.at
    // throws when the Latitude or Longitude column is absent.
    nextLine();
    const auto header = csvFields(line);
    const auto column = [&](std::string_view name) -> std::size_t {
        return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                        header.begin());
    };
    const std::size_t latitude = column("Latitude");
    const std::size_t longitude = column("Longitude");
    const std::size_t date = column("Date");
    const std::size_t time = column("Time");
    std::vector<BabelPoint> points;
    while (nextLine()) {
        const auto fields = csvFields(line);
        BabelPoint point{number(fields.at(latitude)), number(fields.at(longitude)), ""};
        // gpsbabel leaves the date out where it is 1970-01-01, as for times of day alone.
        if (time < fields.size() && !fields[time].empty()) {
            const bool dated = date < fields.size() && !fields[date].empty();
            // substr(0, 8) keeps HH:MM:SS and drops any fraction of a second.
            point.time = (dated ? fields[date] : "1970/01/01") + " " + fields[time].substr(0, 8);
        }
        points.push_back(point);
    }
    return points;
}

}  // namespace corvane::test
