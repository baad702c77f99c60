/*
 * Builds the track points that the export tests share. exampleFix is the base fix, and
 * numberedFixes marks each fix's 1-based position in its longitude, which positionOfLongitude
 * reads back from any export format. hostileFixes lists damaged fields with the GPX coordinates
 * expected for each. leadingNumber, runCommand and shellQuoted help tests parse output and run
 * external tools on written files.
 */
#include "export_test_fixes.h"

#include <sys/wait.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace corvane::test {

TrackPoint exampleFix(int offsetSeconds) {
    TrackPoint fix;
    fix.gpsDateTime = DateTime::fromCivil({2008, 3, 15, 12, 34, 56}).plusSeconds(offsetSeconds);
    fix.longitude = 113.954321;
    fix.ew = LetterText("E");
    fix.latitude = 22.54321;
    fix.ns = LetterText("N");
    fix.altitude = 45;
    fix.speed = 12.5;
    fix.mode = 1;
    fix.journeyIndex = 3;
    return fix;
}

std::vector<TrackPoint> numberedFixes(int count) {
    std::vector<TrackPoint> fixes;
    for (int position = 1; position <= count; ++position) {
        TrackPoint fix = exampleFix(position - 1);
        // Position 25 gets longitude 100.025 and a time 24 seconds after the example.
        fix.longitude = 100 + position / 1000.0;
        fixes.push_back(fix);
    }
    return fixes;
}

std::vector<HostileFix> hostileFixes() {
    // Starts from exampleFix, applies one change and pairs the result with its name and expected
    // coordinates.
    const auto with = [](std::string name, std::string coordinates, auto change) {
        HostileFix hostile{std::move(name), exampleFix(), std::move(coordinates)};
        change(hostile.fix);
        return hostile;
    };
    const std::string examplePlace = "lat=\"22.54321\" lon=\"113.954321\"";
    // An empty coordinate text means the GPX point is left out. 90 S gives -90, and 180 E, 180 W
    // and a value rounding to 180 all give -180. Tiny values print as plain decimals. A hemisphere
    // letter other than S or W keeps the value positive.
    std::vector<HostileFix> fixes = {
        with("no latitude", "", [](TrackPoint& f) { f.setNull(Field::Latitude, true); }),
        with("no longitude", "", [](TrackPoint& f) { f.setNull(Field::Longitude, true); }),
        with("latitude past 90", "", [](TrackPoint& f) { f.latitude = 90.5; }),
        with("latitude 90 S", "lat=\"-90\" lon=\"113.954321\"",
             [](TrackPoint& f) { f.latitude = 90, f.ns = LetterText("S"); }),
        with("longitude past 180", "", [](TrackPoint& f) { f.longitude = 200; }),
        with("longitude 180 E", "lat=\"22.54321\" lon=\"-180\"",
             [](TrackPoint& f) { f.longitude = 180; }),
        with("longitude 180 W", "lat=\"22.54321\" lon=\"-180\"",
             [](TrackPoint& f) { f.longitude = 180, f.ew = LetterText("W"); }),
        with("longitude that rounds to 180", "lat=\"22.54321\" lon=\"-180\"",
             [](TrackPoint& f) { f.longitude = 179.99999999999997; }),
        with("latitude not a number", "",
             [](TrackPoint& f) { f.latitude = std::numeric_limits<double>::quiet_NaN(); }),
        with("longitude infinite", "",
             [](TrackPoint& f) { f.longitude = std::numeric_limits<double>::infinity(); }),
        with("tiny coordinates", "lat=\"-0.0000001\" lon=\"0.000001\"",
             [](TrackPoint& f) { f.latitude = 1e-7, f.ns = LetterText("S"), f.longitude = 1e-6; }),
        with("hemisphere letters of any kind", "lat=\"22.54321\" lon=\"113.954321\"",
             [](TrackPoint& f) { f.ew = LetterText("\x01"), f.ns = LetterText("<"); }),
        with("no time", examplePlace, [](TrackPoint& f) { f.gpsDateTime = DateTime(); }),
        with("time before year 1", examplePlace,
             [](TrackPoint& f) {
                 f.gpsDateTime = DateTime::fromCivil({0, 12, 31, 0, 0, 0});
             }),
        with("no altitude, speed or mode", examplePlace,
             [](TrackPoint& f) {
                 f.setNull(Field::Altitude, true);
                 f.setNull(Field::Speed, true);
                 f.setNull(Field::Mode, true);
             }),
        with("huge speed", examplePlace, [](TrackPoint& f) { f.speed = 1e300; }),
        with("texts XML cannot hold", examplePlace,
             [](TrackPoint& f) {
                 f.path = std::string("\x01\x1F\xFF\xEF\xBF\xBF]]>&<", 12);
                 // The explicit length keeps the embedded NUL, which a plain C string would end
                 // at.
                 f.fileName = std::string("a\0b.jpg", 7);
                 f.reserved = "\xC3";
             }),
    };
    // The fixes that kept the example's time get one second each, as in a track.
    for (std::size_t i = 0; i < fixes.size(); ++i) {
        // Only fixes still at the example time get i seconds added; "no time" and "before year 1"
        // keep their own.
        if (fixes[i].fix.gpsDateTime == exampleFix().gpsDateTime) {
            fixes[i].fix.gpsDateTime = exampleFix(static_cast<int>(i)).gpsDateTime;
        }
    }
    return fixes;
}

int positionOfLongitude(double longitude) {
    // fabs ignores a western sign. lround absorbs float error: (100.025 − 100) × 1000 ≈ 24.99999
    // becomes 25.
    return static_cast<int>(std::lround((std::fabs(longitude) - 100) * 1000));
}

double leadingNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Fails when nothing was parsed, as for text starting with a letter or comma.
    if (error != std::errc() || end == text.data()) {
        throw std::invalid_argument("no number at the start of " + std::string(text));
    }
    return value;
}

CommandResult runCommand(const std::string& commandLine) {
    // 2>&1 puts the command's error output into the captured text.
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + commandLine);
    }
    std::string output;
    char buffer[4096];
    // Reads until fread returns 0 at end of output.
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    // A command killed by a signal has no exit code and reports -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            // Each quote closes the quoting, adds an escaped quote and reopens: it's becomes
            // 'it'\''s'.
            quoted.append("'\\''");
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

}  // namespace corvane::test
