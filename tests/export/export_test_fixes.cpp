#include "export_test_fixes.h"

#include <sys/wait.h>

#include <charconv>
#include <cmath>
#include <cstdio>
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
        fix.longitude = 100 + position / 1000.0;
        fixes.push_back(fix);
    }
    return fixes;
}

int positionOfLongitude(double longitude) {
    return static_cast<int>(std::lround((std::fabs(longitude) - 100) * 1000));
}

double leadingNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        throw std::invalid_argument("no number at the start of " + std::string(text));
    }
    return value;
}

CommandResult runCommand(const std::string& commandLine) {
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        throw std::runtime_error("cannot run " + commandLine);
    }
    std::string output;
    char buffer[4096];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, read);
    }
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted.append("'\\''");
        } else {
            quoted.push_back(c);
        }
    }
    quoted.push_back('\'');
    return quoted;
}

}  // namespace corvane::test
