/*
 * Orders port names naturally: digit runs are compared by numeric value and all other characters
 * bytewise, so ttyS2 sorts before ttyS10. sortUniquePortNames sorts with that order and then
 * removes adjacent equal names.
 */
#include <algorithm>
#include <cctype>

#include "device/port_list.h"

namespace corvane::device {

namespace {

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The longest run of digits starting at from. It is empty when the character at from is not a
// digit.
std::string_view digitRun(std::string_view text, std::size_t from) {
    std::size_t end = from;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    return text.substr(from, end - from);
}

// Compares two runs of digits by value; leading zeros only break ties.
int compareNumbers(std::string_view a, std::string_view b) {
    // An all-zero run trims to empty, so "0" and "000" are equal by value.
    const auto trim = [](std::string_view digits) {
        const std::size_t first = digits.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : digits.substr(first);
    };
    const std::string_view ta = trim(a);
    const std::string_view tb = trim(b);
    // After trimming, a longer run is the larger number, so "10" beats "9".
    if (ta.size() != tb.size()) {
        return ta.size() < tb.size() ? -1 : 1;
    }
    if (const int order = ta.compare(tb); order != 0) {
        return order;
    }
    // For "7" against "007", the values tie and the shorter run comes first.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

bool portNameLess(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::string_view na = digitRun(a, i);
            const std::string_view nb = digitRun(b, j);
            if (const int order = compareNumbers(na, nb); order != 0) {
                return order < 0;
            }
            i += na.size();
            j += nb.size();
            continue;
        }
        // A digit against a non-digit, or two different non-digits, compare as unsigned bytes.
        if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    // When one name runs out, the one with less left comes first, so "ttyS" precedes "ttyS0".
    // Equal remainders give false, keeping the order strict.
    return a.size() - i < b.size() - j;
}

void sortUniquePortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return portNameLess(a, b); });
    // unique removes only adjacent identical strings. Sorting puts identical names together, while
    // "7" and "007" stay distinct.
    names.erase(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace corvane::device
