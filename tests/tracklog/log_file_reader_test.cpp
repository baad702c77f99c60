/*
 * Checks the log reader: parseLogText for in-memory text and readLogFile for files both turn lines
 * of twelve comma-separated columns into TrackPoint fixes. fields joins the twelve fieldText
 * values with "|", so each expectation compares a whole row. The tests cover line splitting,
 * column typing and quoting, text widths, the line and column limits, and the fallback to
 * Windows-1252. They also cover the split reading of large texts, which must match a single pass
 * in order, error lines and encoding.
 */
#include "tracklog/log_file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_paths.h"
#include "tracklog/value_text.h"

namespace corvane {
namespace {

using test::TempDir;
using test::writeFileBytes;

std::string fields(const TrackPoint& fix) {
    std::string out;
    // Column k is passed as Field k, so the joined order follows the Field enumeration.
    for (int k = 0; k < kFieldCount; ++k) {
        out += (k > 0 ? "|" : "") + fieldText(fix, static_cast<Field>(k));
    }
    return out;
}

constexpr const char* kLine = "2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,";
// Numbers come back exactly as written, for example 113.954321 with no added digits.
constexpr const char* kFields = "2008/03/15 12:34:56|113.954321|E|22.54321|N|45|12.5|1|3|||";

TEST(LogFileReaderTest, ReadsTheTwelveColumns) {
    const auto fixes = parseLogText(std::string(kLine) + "\r\n");
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fields(fixes[0]), kFields);
    EXPECT_FALSE(fixes[0].isNull(Field::Speed));
}

struct SplitCase {
    const char* name;
    std::string text;
    std::size_t fixes;
};

// CR, LF and CRLF each end a line, and empty lines are skipped. A NUL ends all the text after it.
// Lines starting ">>" are comments, even when longer than a read block. A line of only blanks and
// tabs is not empty and yields a fix.
TEST(LogFileReaderTest, SplitsLinesAtEveryLineEndAndStopsAtNul) {
    const std::string l = kLine;
    const SplitCase cases[] = {
        {"CR LF", l + "\r\n" + l + "\r\n", 2},
        {"LF", l + "\n" + l + "\n", 2},
        {"CR", l + "\r" + l + "\r", 2},
        {"no final line end", l + "\r\n" + l, 2},
        {"mixed", l + "\r" + l + "\n" + l + "\r\n" + l, 4},
        {"empty lines skipped", "\r\n\n" + l + "\r\n\r\n\r" + l + "\n\n", 2},
        {"NUL ends the text", l + "\r\n" + l + std::string(1, '\0') + "\r\n" + l + "\r\n", 2},
        {"NUL first", std::string(1, '\0') + l, 0},
        {"comment lines", ">> logger dump\r\n" + l + "\r\n>>" + std::string(3000, 'x') + "\r\n", 1},
        {"comment longer than a read block", ">>" + std::string(1'500'000, 'x') + "\n" + l, 1},
        {"empty file", "", 0},
        {"blank line is a fix", " \t \r\n", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseLogText(c.text).size(), c.fixes) << c.name;
    }
}

TEST(LogFileReaderTest, BlankLineGivesAFixOfNullsAndEmptyTexts) {
    const auto fixes = parseLogText("  \t\r\n");
    ASSERT_EQ(fixes.size(), 1u);
    for (int k = 0; k < kFieldCount; ++k) {
        // Every column of the blank line reads as empty text, and typed columns are null.
        EXPECT_EQ(fieldText(fixes[0], static_cast<Field>(k)), "") << k;
    }
    EXPECT_TRUE(fixes[0].isNull(Field::Altitude));
    EXPECT_TRUE(fixes[0].isNull(Field::GpsDateTime));
}

struct ColumnCase {
    const char* name;
    const char* line;
    const char* expected;  // the twelve field texts joined by "|"
};

TEST(LogFileReaderTest, ConvertsColumnsByTheirTypes) {
    // Missing columns are null, and a date without a time reads as midnight. Columns past twelve
    // are dropped. Altitude accepts only integers, and quoted numbers are null. Quoted text keeps
    // its commas and turns doubled quotes into single ones. "$" and "0x" mark hexadecimal
    // integers. An impossible calendar date is null, a hyphen date reads and prints with slashes,
    // and hemisphere texts are cut to one character.
    const ColumnCase cases[] = {
        {"short line", "2008/03/15,1.5,E", "2008/03/15 00:00:00|1.5|E|||||||||"},
        {"extra columns ignored", "2008/03/15 12:34:56,1,E,2,N,3,4,5,6,p,f,r,x,y,z",
         "2008/03/15 12:34:56|1|E|2|N|3|4|5|6|p|f|r"},
        {"blanks and tabs trimmed",
         " 2008/03/15 12:34:56 ,\t1.5\t, E , 2 , N ,  45  ,4,5,6, p , f , r ",
         "2008/03/15 12:34:56|1.5|E|2|N|45|4|5|6|p|f|r"},
        {"altitude with a point is null", ",,,,,45.0,,,,,,", "|||||||||||"},
        {"quoted number is null", ",\"1.5\",,,,\"45\",,,,,,", "|||||||||||"},
        {"comma never a decimal point", ",\"1,5\",E,,,,,,,,,", "||E|||||||||"},
        {"quoted text keeps comma and quote", ",,,,,,,,,\"C:\\a,b\",\"say \"\"hi\"\"\",",
         "|||||||||C:\\a,b|say \"hi\"|"},
        {"unquoted comma splits", ",,,,,,,,,C:\\a,b,c", "|||||||||C:\\a|b|c"},
        {"West cut to W", ",1,West,2,North,,,,,,,", "|1|W|2|N|||||||"},
        {"hexadecimal integers", ",,,,,$2D,,0x1,$0A,,,", "|||||45||1|10|||"},
        {"bad date is null", "2008/02/30 10:00:00,1,E,2,N,,,,,,,", "|1|E|2|N|||||||"},
        {"hyphen date", "2008-03-15 12:34:56,,,,,,,,,,,", "2008/03/15 12:34:56|||||||||||"},
        {"quote in unquoted text kept", ",,,,,,,,,a\"b\"c,,", "|||||||||a\"b\"c||"},
        {"lone quote column", ",,,,,,,,,,\",", "||||||||||\",|"},
    };
    for (const auto& c : cases) {
        const auto fixes = parseLogText(std::string(c.line) + "\r\n");
        ASSERT_EQ(fixes.size(), 1u) << c.name;
        EXPECT_EQ(fields(fixes[0]), c.expected) << c.name;
    }
}

TEST(LogFileReaderTest, CutsTextsToTheirWidthInCharacters) {
    // The path is 300 characters and the accented text 257. Both are cut to 256 characters,
    // counted as characters so the two-byte é is kept whole.
    const std::string path(300, 'p');
    const std::string accented = std::string(255, 'a') + "\xC3\xA9\xC3\xA9";  // 257 characters
    const auto fixes = parseLogText(",,,,,,,,," + path + "," + accented + ",\r\n");
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].path.view(), std::string(256, 'p'));
    EXPECT_EQ(fixes[0].fileName.view(), std::string(255, 'a') + "\xC3\xA9");
}

TEST(LogFileReaderTest, LineLengthLimitCountsCharacters) {
    const std::string prefix = "2008/03/15 12:34:56,1,E,2,N,3,4,5,6,,,";
    // The limit is 2046 characters per line: exactly 2046 reads, and 2047 fails.
    const std::string at2046 = prefix + std::string(2046 - prefix.size(), 'r');
    EXPECT_EQ(parseLogText(at2046 + "\r\n").size(), 1u);

    // 2046 characters of which many take two bytes in UTF-8: still within the limit.
    std::string wide = prefix;
    while (wide.size() < 2046 + 500) {
        wide += "\xC3\xA9";
    }
    // Each é is two bytes, so prefix plus 2·(2046 − prefix) bytes is exactly 2046 characters.
    EXPECT_EQ(
        parseLogText(wide.substr(0, prefix.size() + 2 * ((2046 - prefix.size()))) + "\r\n").size(),
        1u);

    try {
        parseLogText(at2046 + "\r\n" + at2046 + "r\r\n");
        FAIL() << "a 2047-character line must fail the read";
    } catch (const LogReadError& error) {
        // The reason quotes the first 40 characters of the line followed by "...", and line() is
        // 1-based: the second line here.
        EXPECT_EQ(error.reason(), "CSV string is too long: " + at2046.substr(0, 40) + "...");
        EXPECT_EQ(error.line(), 2u);
    }
}

TEST(LogFileReaderTest, ColumnLimitIsOneHundredAndTwenty) {
    // 119 commas make 120 columns, which is allowed. Commas inside quotes do not split columns,
    // while 120 commas (121 columns) fail.
    EXPECT_EQ(parseLogText(std::string(119, ',') + "\r\n").size(), 1u);
    // Commas inside quotes do not count.
    EXPECT_EQ(parseLogText(std::string(119, ',') + "\"" + std::string(50, ',') + "\"\r\n").size(),
              1u);
    try {
        parseLogText(std::string(120, ',') + "\r\n");
        FAIL() << "121 columns must fail the read";
    } catch (const LogReadError& error) {
        EXPECT_NE(std::string(error.what()).find("120 columns"), std::string::npos) << error.what();
    }
}

TEST(LogFileReaderTest, ReadsWindows1252WhenTheTextIsNotUtf8) {
    // "Café" and "Straße" in Windows-1252, and a euro sign (0x80).
    const std::string text =
        ",,,,,,,,,Caf\xE9,Stra\xDF"
        "e,\x80\r\n";
    const auto fixes = parseLogText(text);
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].path.view(), "Caf\xC3\xA9");
    EXPECT_EQ(fixes[0].fileName.view(),
              "Stra\xC3\x9F"
              "e");
    EXPECT_EQ(fixes[0].reserved.view(), "\xE2\x82\xAC");

    // Text that is valid UTF-8 is kept as it is.
    const auto utf8 = parseLogText(",,,,,,,,,Caf\xC3\xA9,,\r\n");
    ASSERT_EQ(utf8.size(), 1u);
    EXPECT_EQ(utf8[0].path.view(), "Caf\xC3\xA9");
}

TEST(LogFileReaderTest, MissingFileIsEmptyAndUnreadableFileFails) {
    const TempDir dir;
    // A missing file gives no fixes rather than an error.
    EXPECT_TRUE(readLogFile(dir / "absent.nav").empty());
    // A folder can be opened but not read as a file.
    EXPECT_THROW(readLogFile(dir.path()), LogReadError);
}

TEST(LogFileReaderTest, ReadsLargeFilesAcrossBufferBoundaries) {
    const TempDir dir;
    std::string text;
    // CR line ends land on every possible offset of the reader's blocks.
    for (int i = 0; i < 40000; ++i) {
        text += kLine;
        text += (i % 3 == 0) ? "\r" : (i % 3 == 1 ? "\n" : "\r\n");
    }
    writeFileBytes(dir / "big.nav", text);
    const auto fixes = readLogFile(dir / "big.nav");
    ASSERT_EQ(fixes.size(), 40000u);
    EXPECT_EQ(fields(fixes.back()), kFields);
}

// Texts of a megabyte and more are read in two halves at once; they must read exactly as one pass
// from start to end does: order, line numbers of errors, the first error in text order, the
// encoding of the whole text, and a NUL ending everything.
class TwoHalvesTest : public ::testing::Test {
protected:
    // Each line carries its 1-based number in the journey column, so order and line numbers can be
    // checked through journeyIndex.
    static constexpr int kLines = 40000;  // about 2.4 MB
    TwoHalvesTest() {
        for (int i = 1; i <= kLines; ++i) {
            lines_.push_back("2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1," +
                             std::to_string(i) + ",,,");
        }
    }
    std::string text() const {
        std::string out;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            out += lines_[i];
            out += (i % 3 == 0) ? "\r" : (i % 3 == 1 ? "\n" : "\r\n");
        }
        return out;
    }
    // Returns the 1-based line of the first LogReadError, or 0 if the text reads without error.
    std::size_t errorLine() const {
        try {
            parseLogText(text());
        } catch (const LogReadError& error) {
            return error.line();
        }
        return 0;
    }
    // 2100 characters, beyond the 2046 limit.
    std::string tooLong() const { return std::string(2100, 'x'); }

    std::vector<std::string> lines_;
};

TEST_F(TwoHalvesTest, ReadsEveryLineInOrderFromMemoryAndFromAFile) {
    const TempDir dir;
    writeFileBytes(dir / "big.nav", text());
    // The in-memory and file paths must both give all lines in their original order.
    for (const auto& fixes : {parseLogText(text()), readLogFile(dir / "big.nav")}) {
        ASSERT_EQ(fixes.size(), static_cast<std::size_t>(kLines));
        for (int i = 0; i < kLines; ++i) {
            ASSERT_EQ(fixes[static_cast<std::size_t>(i)].journeyIndex, i + 1);
        }
    }
}

TEST_F(TwoHalvesTest, AnErrorInTheSecondHalfNamesItsLineInTheWholeText) {
    // Index 29999 is the 30000th line, in the second half of the text.
    lines_[29999] = tooLong();
    EXPECT_EQ(errorLine(), 30000u);
}

TEST_F(TwoHalvesTest, TheFirstErrorInTextOrderIsTheOneRaised) {
    lines_[29999] = tooLong();
    lines_[99] = tooLong();
    EXPECT_EQ(errorLine(), 100u);
}

TEST_F(TwoHalvesTest, ABadUtf8LineInTheSecondHalfMakesTheWholeTextWindows1252) {
    lines_[9] += "Caf\xC3\xA9";  // RESERVED: valid UTF-8, yet read as Windows-1252 in the end
    lines_[34999] += "\xE9";     // not UTF-8
    const auto fixes = parseLogText(text());
    ASSERT_EQ(fixes.size(), static_cast<std::size_t>(kLines));
    EXPECT_EQ(fixes[9].reserved.view(), "Caf\xC3\x83\xC2\xA9");
    EXPECT_EQ(fixes[34999].reserved.view(), "\xC3\xA9");
}

TEST_F(TwoHalvesTest, ANulInTheFirstHalfEndsTheTextAndHidesLaterErrors) {
    lines_[99] += std::string(1, '\0');
    lines_[29999] = tooLong();
    const auto fixes = parseLogText(text());
    ASSERT_EQ(fixes.size(), 100u);
    EXPECT_EQ(fixes.back().journeyIndex, 100);
}

TEST(LogFileReaderTest, ReadsTheNastyFixture) {
    const auto fixes = readLogFile(test::dataDir() / "logs" / "nasty.nav");
    // The expected rows include a quoted path with a comma and a file name with doubled quotes.
    // One row has a null date, one has every column null, one has its reserved text cut to 256
    // characters, and the last has mode -1.
    ASSERT_EQ(fixes.size(), 7u);
    EXPECT_EQ(
        fields(fixes[0]),
        "2008/03/15 12:00:00|113.95|E|22.54|N|45|12.5|1|1|C:\\Photos, 2008|say \"cheese\".jpg|");
    EXPECT_EQ(fields(fixes[1]), "2008/03/15 12:00:10|113.95|E|22.54|N|255|10|1|26|||");
    EXPECT_EQ(fields(fixes[2]), "|113.95|E|22.54|N|||1|1|||");
    EXPECT_EQ(fields(fixes[3]), "|||||||||||");
    EXPECT_EQ(fields(fixes[4]),
              "2008/03/15 12:00:20|113.95|E|22.54|N|46|13|1|1|||" + std::string(256, 'r'));
    EXPECT_EQ(fields(fixes[5]), "2008/03/15 12:00:30|113.95|E|22.54|N|47|14|1|1|Caf\xC3\xA9||");
    EXPECT_EQ(fields(fixes[6]), "2008/03/15 12:00:40|113.95|E|22.54|N|48|15|-1|1|||");
}

}  // namespace
}  // namespace corvane
