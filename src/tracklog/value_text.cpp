#include "tracklog/value_text.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "digit_pairs.h"

namespace corvane {

namespace {

// The powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// True when text is: digits with an optional "." and fraction (at least one digit in all), then an
// optional exponent with an optional sign and at least one digit.
bool isDecimalNumber(std::string_view text) {
    std::size_t i = 0;
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == text.size();
}

// Plain decimals of at most 15 digits ("113.954321"), the bulk of every log, without from_chars:
// such a mantissa and a power of ten up to 1E22 are exact doubles, so one division rounds
// correctly. Gives nothing for any other form, which the general path then reads.
std::optional<double> parseShortDecimal(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    // A run of digits, then the fraction's; more than 15 digits wrap the mantissa around, but
    // such a text is left to the general path anyway.
    std::uint64_t mantissa = 0;
    const auto readDigits = [&at, end, &mantissa] {
        const char* const first = at;
        for (; at != end && isDigit(*at); ++at) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*at - '0');
        }
        return static_cast<std::size_t>(at - first);
    };
    const std::size_t integerDigits = readDigits();
    std::size_t fractionDigits = 0;
    if (at != end && *at == '.') {
        ++at;
        fractionDigits = readDigits();
    }
    const std::size_t digits = integerDigits + fractionDigits;
    if (at != end || digits == 0 || digits > 15) {
        return std::nullopt;
    }
    return static_cast<double>(mantissa) / kExactPowersOfTen[fractionDigits];
}

}  // namespace

std::optional<std::int32_t> parseLogInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    for (const char c : text) {
        const int digit = base == 16 ? hexDigitValue(c) : (isDigit(c) ? c - '0' : -1);
        if (digit < 0) {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        if (magnitude > kLimit) {
            return std::nullopt;
        }
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<double> parseLogFloat(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (const std::optional<double> quick = parseShortDecimal(text)) {
        return negative ? -*quick : *quick;
    }
    if (!isDecimalNumber(text)) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

namespace {

// "yyyy/MM/dd HH:mm:ss" exactly, as loggers and our exports write it: read without the general
// walk. Gives nothing for any other shape, which the general rules then judge.
std::optional<CivilTime> readFullDateTime(std::string_view t) {
    if (t.size() != 19 || (t[4] != '/' && t[4] != '-') || (t[7] != '/' && t[7] != '-') ||
        t[10] != ' ' || (t[13] != ':' && t[13] != '-') || (t[16] != ':' && t[16] != '-')) {
        return std::nullopt;
    }
    static constexpr int kDigitAt[14] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    int digit[14];
    for (int k = 0; k < 14; ++k) {
        const char c = t[static_cast<std::size_t>(kDigitAt[k])];
        if (!isDigit(c)) {
            return std::nullopt;
        }
        digit[k] = c - '0';
    }
    return CivilTime{digit[0] * 1000 + digit[1] * 100 + digit[2] * 10 + digit[3],
                     digit[4] * 10 + digit[5],
                     digit[6] * 10 + digit[7],
                     digit[8] * 10 + digit[9],
                     digit[10] * 10 + digit[11],
                     digit[12] * 10 + digit[13]};
}

}  // namespace

std::optional<DateTime> parseLogDateTime(std::string_view text) {
    if (const std::optional<CivilTime> full = readFullDateTime(text)) {
        if (full->year < 1900 || full->year > 3999 || !isValidCivil(*full)) {
            return std::nullopt;
        }
        return DateTime::fromCivil(*full);
    }
    static constexpr int kWidths[6] = {4, 2, 2, 2, 2, 2};
    static constexpr int kMinimum[6] = {1900, 1, 1, 0, 0, 0};
    static constexpr int kMaximum[6] = {3999, 12, 31, 23, 59, 59};
    int parts[6] = {0, 0, 0, 0, 0, 0};
    int present = 0;
    std::size_t pos = 0;
    for (int part = 0; part < 6; ++part) {
        int digits = 0;
        int value = 0;
        while (digits < kWidths[part] && pos < text.size()) {
            if (!isDigit(text[pos])) {
                return std::nullopt;
            }
            value = value * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        }
        if (digits == 0) {
            break;
        }
        if (value < kMinimum[part] || value > kMaximum[part]) {
            return std::nullopt;
        }
        parts[part] = value;
        present = part + 1;

        const std::size_t left = text.size() - pos;
        if (part == 5) {
            if (left >= 2) {
                return std::nullopt;
            }
            break;
        }
        if (left >= 2) {
            const char separator = text[pos];
            const bool expected = part <= 1   ? separator == '/' || separator == '-'
                                  : part == 2 ? separator == ' '
                                              : separator == ':' || separator == '-';
            if (!expected) {
                return std::nullopt;
            }
        }
        // A single trailing character is passed over unchecked, as the format allows.
        pos += left >= 1 ? 1 : 0;
    }
    if (present < 3) {
        return std::nullopt;
    }
    const CivilTime civil{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
    if (!isValidCivil(civil)) {
        return std::nullopt;
    }
    return DateTime::fromCivil(civil);
}

namespace {

// A number's significant digits (no trailing zeros) and the decimal exponent of the first one.
struct Significand {
    char digits[24];
    std::size_t count;
    int exponent;
};

// value > 0 rounded to 15 significant digits. The shortest text that reads back as the same double
// is quick to find, and when it has at most 15 digits it is that rounding: the double lies within
// a part in 1e16 of it, closer than any other 15-digit number.
Significand significand(double value) {
    char buffer[40];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::size_t exponentAt = text.find('e');
    if (exponentAt > 16) {
        result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
        text = std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
        exponentAt = text.find('e');
    }
    Significand out{};
    out.digits[out.count++] = text[0];
    for (std::size_t i = 2; i < exponentAt; ++i) {
        out.digits[out.count++] = text[i];
    }
    while (out.count > 1 && out.digits[out.count - 1] == '0') {
        --out.count;
    }
    // "e+02", "e-05": from_chars takes no plus sign.
    std::size_t exponentStart = exponentAt + 1;
    if (text[exponentStart] == '+') {
        ++exponentStart;
    }
    std::from_chars(text.data() + exponentStart, text.data() + text.size(), out.exponent);
    return out;
}

// A number as a whole count of units of 10^-decimals.
struct ShortDecimal {
    std::uint64_t units;
    int decimals;
};

// magnitude > 0 as its shortest text when that has at most 15 significant digits and takes no
// exponent in the general form, as for nearly every number of a log; nothing for any other,
// which the general path then writes. Cheaper than the library's shortest formatting, with the
// same digits: the fewest decimals d for which the integer m nearest magnitude * 10^d gives back
// magnitude as m / 10^d (m and 10^d exact doubles, so the division is correctly rounded and
// m.10^-d reads back as magnitude). While m stays below 1E15 < 2^50, the doubles that round to
// magnitude span less than a quarter of a unit at that scale, so m is the only candidate and the
// product's rounding error cannot move it; the fewest decimals make the fewest digits, the
// shortest text. From 1E-5 on, that text is never below 1E-5 (where the general form would take
// an exponent): the values that round to the double nearest 1E-5 include 1E-5 itself, and those
// of any larger double lie above them.
std::optional<ShortDecimal> shortDecimal(double magnitude) {
    if (!(magnitude >= 1e-5 && magnitude < 1e15)) {
        return std::nullopt;
    }
    constexpr double kLimit = 1e15;
    for (int decimals = 0; decimals < static_cast<int>(std::size(kExactPowersOfTen)); ++decimals) {
        const double scale = kExactPowersOfTen[decimals];
        const double product = magnitude * scale;
        if (product >= kLimit) {
            return std::nullopt;
        }
        // Rounded half up, without a call into the library: only an integer within a quarter of
        // the product can give magnitude back, and that one is what half up finds. (Signed: the
        // conversion to a signed integer is a single instruction.)
        const auto units = static_cast<std::int64_t>(product + 0.5);
        if (static_cast<double>(units) >= kLimit) {
            return std::nullopt;
        }
        if (static_cast<double>(units) / scale == magnitude) {
            return ShortDecimal{static_cast<std::uint64_t>(units), decimals};
        }
    }
    return std::nullopt;
}

// Digits from the right, two at a time: the decimals (with their leading zeros), the point, then
// the integer part, "0" at least.
void appendShortDecimal(std::string& out, ShortDecimal number) {
    std::uint64_t rest = number.units;
    char text[40];
    char* const end = text + sizeof text;
    char* at = end;
    int decimalsLeft = number.decimals;
    for (; decimalsLeft >= 2; decimalsLeft -= 2) {
        at -= 2;
        writeDigitPair(at, static_cast<unsigned>(rest % 100));
        rest /= 100;
    }
    if (decimalsLeft == 1) {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    if (number.decimals > 0) {
        *--at = '.';
    }
    for (; rest >= 100; rest /= 100) {
        at -= 2;
        writeDigitPair(at, static_cast<unsigned>(rest % 100));
    }
    if (rest >= 10) {
        at -= 2;
        writeDigitPair(at, static_cast<unsigned>(rest));
    } else {
        *--at = static_cast<char>('0' + rest);
    }
    out.append(at, static_cast<std::size_t>(end - at));
}

}  // namespace

void appendFloat(std::string& out, double value) {
    if (value == 0 || value != value) {
        out.push_back('0');
        return;
    }
    if (value == std::numeric_limits<double>::infinity()) {
        out.append("INF");
        return;
    }
    if (value == -std::numeric_limits<double>::infinity()) {
        out.append("-INF");
        return;
    }
    if (const std::optional<ShortDecimal> number = shortDecimal(std::fabs(value))) {
        if (value < 0) {
            out.push_back('-');
        }
        appendShortDecimal(out, *number);
        return;
    }
    // Round to 15 significant digits first; the rounded exponent decides the form,
    // so 9.9999999999999999E-6 prints as 0.00001 like any value that rounds to it.
    const Significand number = significand(value < 0 ? -value : value);
    const std::string_view digits(number.digits, number.count);
    if (value < 0) {
        out.push_back('-');
    }
    if (number.exponent < -5 || number.exponent >= 15) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits.substr(1));
        }
        out.push_back('E');
        appendInteger(out, number.exponent);
        return;
    }
    if (number.exponent < 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-number.exponent - 1), '0');
        out.append(digits);
        return;
    }
    const auto integerDigits = static_cast<std::size_t>(number.exponent) + 1;
    if (digits.size() <= integerDigits) {
        out.append(digits);
        out.append(integerDigits - digits.size(), '0');
        return;
    }
    out.append(digits.substr(0, integerDigits));
    out.push_back('.');
    out.append(digits.substr(integerDigits));
}

std::optional<double> floatTextValue(double value) {
    if (value == 0 || value != value) {
        return 0.0;
    }
    if (shortDecimal(std::fabs(value))) {
        return value;
    }
    return parseLogFloat(formatFloat(value));
}

std::string formatFloat(double value) {
    std::string out;
    appendFloat(out, value);
    return out;
}

void appendInteger(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

std::string formatInteger(std::int64_t value) {
    std::string out;
    appendInteger(out, value);
    return out;
}

void appendFieldText(std::string& out, const TrackPoint& fix, Field field) {
    if (fix.isNull(field)) {
        return;
    }
    switch (field) {
        case Field::GpsDateTime:
            appendDateTime(out, fix.gpsDateTime, kLogDateTimePattern);
            return;
        case Field::Longitude:
            appendFloat(out, fix.longitude);
            return;
        case Field::Latitude:
            appendFloat(out, fix.latitude);
            return;
        case Field::Altitude:
            appendInteger(out, fix.altitude);
            return;
        case Field::Speed:
            appendFloat(out, fix.speed);
            return;
        case Field::Mode:
            appendInteger(out, fix.mode);
            return;
        case Field::JourneyIndex:
            appendInteger(out, fix.journeyIndex);
            return;
        default:
            out.append(textFieldView(fix, field));
            return;
    }
}

std::string fieldText(const TrackPoint& fix, Field field) {
    std::string out;
    appendFieldText(out, fix, field);
    return out;
}

std::string_view textFieldView(const TrackPoint& fix, Field field) {
    switch (field) {
        case Field::EW:
            return fix.ew.view();
        case Field::NS:
            return fix.ns.view();
        case Field::Path:
            return fix.path.view();
        case Field::FileName:
            return fix.fileName.view();
        case Field::Reserved:
            return fix.reserved.view();
        default:
            return {};
    }
}

std::string signedLatitudeText(const TrackPoint& fix) {
    return fix.isNull(Field::Latitude) ? std::string() : formatFloat(fix.signedLatitude());
}

std::string signedLongitudeText(const TrackPoint& fix) {
    return fix.isNull(Field::Longitude) ? std::string() : formatFloat(fix.signedLongitude());
}

}  // namespace corvane
