#pragma once

#include <string>
#include <string_view>

#include "tracklog/track_point.h"

namespace corvane {

// A text field as a log line carries it: unchanged, or enclosed in double quotes with its inner
// quotes doubled when it holds a comma, a double quote, CR or LF, or begins or ends with a blank,
// so that reading the line back gives the same text.
void appendLogTextColumn(std::string& line, std::string_view text);

// A field of a fix as a log line carries it: numbers and dates in the log's form, texts as above.
void appendLogColumn(std::string& line, const TrackPoint& fix, Field field);

// The twelve fields of a fix as one log line (without line end), in the log file's own form:
// 2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,
void appendNavLine(std::string& out, const TrackPoint& fix);
std::string navLine(const TrackPoint& fix);

}  // namespace corvane
