// Log texts in the encodings editors save them in, and read errors that say where they are.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "test_paths.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/text_encoding.h"
#include "tracklog/value_text.h"

namespace corvane {
namespace {

using test::TempDir;
using test::writeFileBytes;

// Two fixes whose first line has non-ASCII bytes in the path and a quoted file name with an
// embedded line break. Every encoding must therefore carry multi-byte characters and quoting
// through intact.
const std::string kUtf8Text =
    "2008/03/15 12:00:00,113.95,E,22.54,N,45,12.5,1,1,/photos/Caf\xC3\xA9,"
    "\"smile \xF0\x9F\x98\x80\nagain.jpg\",\r\n"
    "2008/03/15 12:00:10,113.96,E,22.55,N,46,13,1,1,,,\r\n";

// Renders every field of every fix as text, with '|' between columns and a newline after each fix,
// so results from different encodings compare as one string.
std::string fieldsOf(const std::vector<TrackPoint>& fixes) {
    std::string out;
    for (const TrackPoint& fix : fixes) {
        for (int k = 0; k < kFieldCount; ++k) {
            out += fieldText(fix, static_cast<Field>(k)) + (k + 1 < kFieldCount ? "|" : "\n");
        }
    }
    return out;
}

// Writes one 16-bit unit as two bytes in the given order. Callers pass only units up to 0xFFFF.
void appendUnit(std::string& out, char32_t unit, std::endian order) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    out += order == std::endian::little ? std::string{low, high} : std::string{high, low};
}

// UTF-8 text as UTF-16, with or without a byte-order mark.
std::string utf16(std::string_view utf8, std::endian order, bool withMark) {
    std::string out;
    if (withMark) {
        appendUnit(out, 0xFEFF, order);
    }
    while (!utf8.empty()) {
        char32_t codePoint = 0;
        // decodeUtf8 returns how many bytes it consumed, so the loop advances by exactly one
        // character each time.
        const std::size_t length = decodeUtf8(utf8, codePoint);
        utf8.remove_prefix(length);
        // Code points from 0x10000 up become a surrogate pair, the high unit carrying the top ten
        // bits of the offset and the low unit the bottom ten. For example, 0x10000 itself gives
        // 0xD800 then 0xDC00.
        if (codePoint >= 0x10000) {
            appendUnit(out, 0xD800 + ((codePoint - 0x10000) >> 10), order);
            appendUnit(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF), order);
        } else {
            appendUnit(out, codePoint, order);
        }
    }
    return out;
}

struct EncodedCase {
    const char* name;
    std::string bytes;
};

// The same text with a UTF-8 mark, and as UTF-16 in both byte orders with and without a mark, must
// give the same fields from parseLogText and from a file read. Without a mark, the byte order has
// to be found from the bytes themselves.
TEST(LogTextEncodingTest, ReadsEveryEncodingOfTheSameTextAsTheSameFixes) {
    const std::string expected = fieldsOf(parseLogText(kUtf8Text));
    ASSERT_EQ(parseLogText(kUtf8Text).size(), 2u);
    const EncodedCase cases[] = {
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kUtf8Text},
        {"UTF-16 LE with a byte-order mark", utf16(kUtf8Text, std::endian::little, true)},
        {"UTF-16 BE with a byte-order mark", utf16(kUtf8Text, std::endian::big, true)},
        {"UTF-16 LE without one", utf16(kUtf8Text, std::endian::little, false)},
        {"UTF-16 BE without one", utf16(kUtf8Text, std::endian::big, false)},
    };
    const TempDir dir;
    for (const auto& c : cases) {
        EXPECT_EQ(fieldsOf(parseLogText(c.bytes)), expected) << c.name;
        writeFileBytes(dir / "log.nav", c.bytes);
        EXPECT_EQ(fieldsOf(readLogFile(dir / "log.nav")), expected) << c.name << " in a file";
    }
}

// The UTF-8 fixture serves as the expected result, after checks that it starts with the first
// fix's time column and contains the path and file name columns.
TEST(LogTextEncodingTest, ReadsTheFixturesSavedWithByteOrderMarks) {
    const auto logs = test::dataDir() / "logs";
    const std::string expected = fieldsOf(readLogFile(logs / "utf8_bom.nav"));
    EXPECT_EQ(expected.substr(0, 20), "2008/03/15 12:00:00|");
    EXPECT_NE(expected.find("|/photos/Caf\xC3\xA9|IMG_0001.JPG|"), std::string::npos);
    for (const char* name : {"utf16le_bom.nav", "utf16be_bom.nav"}) {
        EXPECT_EQ(fieldsOf(readLogFile(logs / name)), expected) << name;
    }
}

// The byte after the UTF-8 mark sequence is not valid UTF-8, yet the mark is still dropped and the
// path comes back converted to UTF-8 bytes.
TEST(LogTextEncodingTest, AByteOrderMarkBeforeWindows1252TextIsStillSkipped) {
    const auto fixes = parseLogText(
        "\xEF\xBB\xBF"
        "2008/03/15 12:00:00,,,,,,,,,Caf\xE9,,\r\n");
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(formatLogDateTime(fixes[0].gpsDateTime), "2008/03/15 12:00:00");
    EXPECT_EQ(fixes[0].path.view(), "Caf\xC3\xA9");
}

// All 30000 lines must arrive through UTF-16, and the last journey number shows that none were cut
// off.
TEST(LogTextEncodingTest, ALargeUtf16TextReadsInFull) {
    std::string text;
    for (int i = 1; i <= 30000; ++i) {
        text += "2008/03/15 12:00:00,113.95,E,22.54,N,45,12.5,1," + std::to_string(i) + ",,,\r\n";
    }
    const auto fixes = parseLogText(utf16(text, std::endian::little, true));
    ASSERT_EQ(fixes.size(), 30000u);
    EXPECT_EQ(fixes.back().journeyIndex, 30000);
}

// A zero unit after the first line stops reading there, so the "x" line is never parsed.
TEST(LogTextEncodingTest, AUtf16ZeroCharacterEndsTheTextAsANulDoes) {
    const std::string text = "2008/03/15 12:00:00,,,,,,,,,,,\r\n" + std::string(1, '\0') + "x\r\n";
    EXPECT_EQ(parseLogText(utf16(text, std::endian::big, true)).size(), 1u);
}

struct FailureCase {
    const char* name;
    std::string bytes;
    std::size_t line;
    const char* reasonPart;
};

// UTF-16 text followed by the given units, which need not be well-formed.
std::string followedBy(std::string text, std::initializer_list<char32_t> units, std::endian order) {
    for (const char32_t unit : units) {
        appendUnit(text, unit, order);
    }
    return text;
}

TEST(LogTextEncodingTest, RefusesBrokenUtf16AndUtf32AtTheirLine) {
    const std::string good = "2008/03/15 12:00:00,,,,,,,,,,,\r\n";
    const std::string le = utf16(good + good, std::endian::little, true);
    const std::string be = utf16(good, std::endian::big, true);
    const FailureCase cases[] = {
        {"lone high surrogate", followedBy(le, {',', 0xD800, ','}, std::endian::little), 3,
         "UTF-16"},
        {"high surrogate at the end", followedBy(le, {0xDBFF}, std::endian::little), 3, "UTF-16"},
        {"lone low surrogate", followedBy(be, {0xDC00, '\n'}, std::endian::big), 2, "UTF-16"},
        {"odd last byte", le + "2", 3, "UTF-16"},
        {"an earlier error comes first",
         utf16(good + std::string(2047, 'x') + "\r\n", std::endian::little, true) + "2", 2,
         "too long"},
        {"UTF-32 LE", std::string("\xFF\xFE\x00\x00", 4) + std::string("2\0\0\0", 4), 1, "UTF-32"},
        {"UTF-32 BE", std::string("\x00\x00\xFE\xFF", 4), 1, "UTF-32"},
    };
    for (const auto& c : cases) {
        try {
            parseLogText(c.bytes);
            ADD_FAILURE() << c.name << " must fail the read";
        } catch (const LogReadError& error) {
            EXPECT_EQ(error.line(), c.line) << c.name;
            EXPECT_NE(error.reason().find(c.reasonPart), std::string::npos)
                << c.name << ": " << error.reason();
        }
    }
}

TEST(LogTextEncodingTest, EveryReadErrorNamesItsFileAndLine) {
    const TempDir dir;
    const struct {
        const char* name;
        std::string bytes;
        std::string place;
    } cases[] = {
        {"too long", "\r\n\r\n" + std::string(2047, 'x'), "line 3)"},
        {"too many columns", std::string(120, ','), "line 1)"},
        {"broken UTF-16", utf16("\r\n", std::endian::little, true) + "x", "line 2)"},
    };
    for (const auto& c : cases) {
        writeFileBytes(dir / "bad.nav", c.bytes);
        try {
            readLogFile(dir / "bad.nav");
            ADD_FAILURE() << c.name << " must fail the read";
        } catch (const LogReadError& error) {
            EXPECT_EQ(std::string(error.what()),
                      error.reason() + " (" + (dir / "bad.nav").string() + ", " + c.place)
                << c.name;
        }
        try {
            parseLogText(c.bytes);
            ADD_FAILURE() << c.name << " must fail the read";
        } catch (const LogReadError& error) {
            EXPECT_EQ(std::string(error.what()), error.reason() + " (" + c.place) << c.name;
        }
    }
}

}  // namespace
}  // namespace corvane
