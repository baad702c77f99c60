/*
 * Writes a track point as one comma-separated log line, with one column per field in field order.
 * Text columns are quoted only when needed, with inner quotes doubled. Other columns go through
 * appendFieldText, which writes nothing for a null field, so a null column shows as nothing
 * between two commas. navLine wraps appendNavLine to build a fresh string.
 */
#include "tracklog/nav_line.h"

#include "tracklog/value_text.h"

namespace corvane {

namespace {

bool needsQuotes(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // Quotes are needed when the text begins or ends with a space or tab, or holds a comma, quote,
    // CR or LF. Empty text is written bare.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    return isBlank(text.front()) || isBlank(text.back()) ||
           text.find_first_of(",\"\r\n") != std::string_view::npos;
}

}  // namespace

void appendLogTextColumn(std::string& line, std::string_view text) {
    if (!needsQuotes(text)) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (const char c : text) {
        // Each quote is doubled, so a"b is written as "a""b".
        if (c == '"') {
            line.push_back('"');
        }
        line.push_back(c);
    }
    line.push_back('"');
}

void appendLogColumn(std::string& line, const TrackPoint& fix, Field field) {
    if (fieldType(field) == FieldType::Text) {
        appendLogTextColumn(line, textFieldView(fix, field));
    } else {
        appendFieldText(line, fix, field);
    }
}

void appendNavLine(std::string& out, const TrackPoint& fix) {
    // Commas go only between columns, so kFieldCount columns get kFieldCount-1 commas and there is
    // no trailing comma.
    for (int k = 0; k < kFieldCount; ++k) {
        if (k > 0) {
            out.push_back(',');
        }
        appendLogColumn(out, fix, static_cast<Field>(k));
    }
}

std::string navLine(const TrackPoint& fix) {
    std::string line;
    appendNavLine(line, fix);
    return line;
}

}  // namespace corvane
