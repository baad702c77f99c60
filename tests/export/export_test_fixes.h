#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tracklog/track_point.h"

namespace corvane::test {

// A fix at 2008-03-15 12:34:56 plus offsetSeconds, at 113.954321 E 22.54321 N, 45 m, 12.5 km/h.
TrackPoint exampleFix(int offsetSeconds = 0);

// count fixes one second apart starting with exampleFix(); longitude 100 + position / 1000 so a
// fix can be recognised by its position (1-based).
std::vector<TrackPoint> numberedFixes(int count);
// The position encoded by numberedFixes in a longitude.
int positionOfLongitude(double longitude);

// A fix with fields that a hand-edited or damaged log may hold, and the coordinates its GPX track
// point carries ("lat=\"..\" lon=\"..\""; empty when the point is left out).
struct HostileFix {
    std::string name;
    TrackPoint fix;
    std::string gpxCoordinates;
};
// Fixes one second apart from exampleFix() on, each with one hostile field.
std::vector<HostileFix> hostileFixes();

// The number at the start of text, read without the locale (stod would take "," as decimal point
// under a German locale).
double leadingNumber(std::string_view text);

// Runs a shell command line built from paths the test chose; returns its exit code and output.
struct CommandResult {
    int exitCode;
    std::string output;
};
CommandResult runCommand(const std::string& commandLine);
// The path in single quotes for a shell command line.
std::string shellQuoted(std::string_view text);

}  // namespace corvane::test
