// A text with line ends, written as the NAV export writes it (in quotes), reads back as one fix,
// while every other line reads as it always did.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_paths.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/nav_line.h"
#include "tracklog/value_text.h"

namespace corvane {
namespace {

using test::TempDir;
using test::writeFileBytes;

constexpr const char* kLine = "2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,";

void expectSameFields(const TrackPoint& read, const TrackPoint& expected, const std::string& what) {
    for (int k = 0; k < kFieldCount; ++k) {
        const auto field = static_cast<Field>(k);
        EXPECT_EQ(fieldText(read, field), fieldText(expected, field))
            << what << ": " << fieldName(field);
    }
}

void expectSameFixes(const std::vector<TrackPoint>& read, const std::vector<TrackPoint>& expected,
                     const std::string& what) {
    ASSERT_EQ(read.size(), expected.size()) << what;
    for (std::size_t i = 0; i < read.size(); ++i) {
        expectSameFields(read[i], expected[i], what + ", fix " + std::to_string(i));
    }
}

// Texts a photo's folder or name (or any text field) may hold.
const char* const kNastyTexts[] = {
    "new\nyear.jpg",
    "new\ryear.jpg",
    "new\r\nyear.jpg",
    "\n",
    "\r\n\r\n",
    "two\n\nline ends",
    "ends in a line end\r",
    "\n>> not a comment",
    "say \"cheese\"\n.jpg",
    "\"",
    "\"\n\"",
    "\"\"\r\n,",
    "a,b\nc,d",
    " blank\t",
    "\t\n ",
    "Caf\xC3\xA9\n\xC3\x84pfel \xE2\x82\xAC.jpg",
    "IMG_0001.JPG",
};

TrackPoint fixWithTexts(std::string_view text) {
    TrackPoint fix = parseLogLine(kLine);
    fix.setText(Field::EW, text);
    fix.setText(Field::Path, text);
    fix.setText(Field::FileName, std::string(text) + ".jpg");
    fix.setText(Field::Reserved, text);
    return fix;
}

TEST(QuotedLineEndsTest, EveryWrittenTextReadsBackAsTheSameSingleFix) {
    const TrackPoint plain = parseLogLine(kLine);
    for (const char* text : kNastyTexts) {
        const TrackPoint nasty = fixWithTexts(text);
        for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
            const std::string file =
                navLine(plain) + lineEnd + navLine(nasty) + lineEnd + navLine(plain) + lineEnd;
            expectSameFixes(parseLogText(file), {plain, nasty, plain},
                            "text \"" + std::string(text) + "\"");
        }
    }
}

TEST(QuotedLineEndsTest, TheLongestTextsOfLineEndsAndQuotesStillFit) {
    std::string text;
    while (text.size() < 256) {
        text += "\"\n";
    }
    TrackPoint fix = fixWithTexts(text);
    fix.setText(Field::FileName, text);
    expectSameFixes(parseLogText(navLine(fix) + "\r\n"), {fix}, "256 quotes and line ends");
}

// Each line of text read on its own: how every line was read before quoted line ends were taken.
std::vector<TrackPoint> readLineByLine(std::string_view text) {
    std::vector<TrackPoint> fixes;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        for (const TrackPoint& fix : parseLogText(text.substr(start, end - start))) {
            fixes.push_back(fix);
        }
        start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    return fixes;
}

struct LineByLineCase {
    const char* name;
    std::string text;
};

TEST(QuotedLineEndsTest, QuotesThatDoNotCloseIntoAStrictRecordLeaveEveryLineAsItWas) {
    const std::string l = kLine;
    const LineByLineCase cases[] = {
        {"lone quote column", ",,,,,,,,,,\",\r\n" + l + "\r\n" + l + "\r\n"},
        {"quote opened inside a column", ",,,,,,,,,a\"b,c\r\n" + l + "\r\n"},
        {"never closed", ",,,,,,,,,\"a\r\n" + l + "\r\n" + l},
        {"closing quote followed by text", ",,,,,,,,,\"a\r\nb\"c,,\r\n" + l + "\r\n"},
        {"quote in an unquoted column after it", ",,,,,,,,,\"a\r\nb\",x\"y\",\r\n" + l},
        {"closed by a later quoted column",
         ",,,,,,,,,\",x,\r\n" + l + "\r\n,,,,,,,,,\"p,q\",f,\r\n" + l + "\r\n"},
        {"over 2046 characters together",
         ",,,,,,,,,\"" + std::string(1500, 'a') + "\r\n" + std::string(1000, 'b') + "\",,\r\n" + l},
        {"over 120 columns together",
         ",,,,,,,,,\"a\r\nb\"" + std::string(115, ',') + "\r\n" + l + "\r\n"},
    };
    for (const auto& c : cases) {
        expectSameFixes(parseLogText(c.text), readLineByLine(c.text), c.name);
    }
}

TEST(QuotedLineEndsTest, ANulInsideQuotesStillEndsTheText) {
    const std::string text = ",,,,,,,,,\"a\r\nb" + std::string(1, '\0') + "\",,\r\n" + kLine;
    const auto fixes = parseLogText(text);
    ASSERT_EQ(fixes.size(), 2u);
    EXPECT_EQ(fixes[0].path.view(), "\"a");
    EXPECT_EQ(fixes[1].gpsDateTime, DateTime());
}

TEST(QuotedLineEndsTest, ErrorsNameTheLineCountingEveryLineOfAQuotedText) {
    const std::string text =
        std::string(kLine) + "\r\n,,,,,,,,,\"a\r\nb\nc\",,\r\n" + std::string(2047, 'x') + "\r\n";
    try {
        parseLogText(text);
        FAIL() << "a 2047-character line must fail the read";
    } catch (const LogReadError& error) {
        EXPECT_EQ(error.line(), 5u);
    }
}

TEST(QuotedLineEndsTest, ReadsTheExportedFixture) {
    const auto fixes = readLogFile(test::dataDir() / "logs" / "quoted_line_ends.nav");
    ASSERT_EQ(fixes.size(), 3u);
    EXPECT_EQ(fixes[0].path.view(), "/photos");
    EXPECT_EQ(fixes[0].fileName.view(), "new\nyear.jpg");
    EXPECT_EQ(fixes[1].path.view(), "/photos/a\r\nb");
    EXPECT_EQ(fixes[1].fileName.view(), "say \"\r\".jpg");
    EXPECT_EQ(formatLogDateTime(fixes[2].gpsDateTime), "2008/03/15 12:00:20");
}

// A text of a megabyte or more is read in two halves, the second starting after a line end near
// the middle. When that line end lies inside a quoted text, the record around it must still read
// as one, and every record after it as before, with the lines of errors counted as in one pass.
class QuotedLineEndAtTheMiddleTest : public ::testing::TestWithParam<std::string> {
protected:
    // 30,000 fixes whose FILENAME holds the parameter twice; the first is padded until the first
    // LF from the middle on is one inside quotes (no quoted line end is followed by the digit 2
    // that every record starts with).
    QuotedLineEndAtTheMiddleTest() {
        const auto fixNumbered = [this](int i, std::size_t padding) {
            TrackPoint fix = parseLogLine(kLine);
            fix.journeyIndex = i;
            fix.setText(Field::FileName, GetParam() + "#" + std::string(padding, 'p') +
                                             std::to_string(i) + GetParam() + ".jpg");
            return fix;
        };
        fixes_.resize(1);
        std::string rest;
        for (int i = 2; i <= 30000; ++i) {
            fixes_.push_back(fixNumbered(i, 0));
            rest += navLine(fixes_.back()) + "\r\n";
        }
        for (std::size_t padding = 0;
             text_.empty() || text_[text_.find('\n', text_.size() / 2) + 1] == '2'; ++padding) {
            fixes_[0] = fixNumbered(1, padding);
            text_ = navLine(fixes_[0]) + "\r\n" + rest;
        }
    }

    std::vector<TrackPoint> fixes_;
    std::string text_;
};

TEST_P(QuotedLineEndAtTheMiddleTest, ReadsEveryFixOnce) {
    const TempDir dir;
    writeFileBytes(dir / "big.nav", text_);
    expectSameFixes(parseLogText(text_), fixes_, "in memory");
    expectSameFixes(readLogFile(dir / "big.nav"), fixes_, "from a file");
}

TEST_P(QuotedLineEndAtTheMiddleTest, AnErrorAfterTheMiddleNamesItsLine) {
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        lineEnds += text_[i] == '\n' || (text_[i] == '\r' && text_[i + 1] != '\n') ? 1 : 0;
    }
    try {
        parseLogText(text_ + std::string(2047, 'x') + "\r\n");
        FAIL() << "a 2047-character line must fail the read";
    } catch (const LogReadError& error) {
        EXPECT_EQ(error.line(), lineEnds + 1);
    }
}

// One line end, a CR LF, and more line ends than the second half looks through to fall into step.
INSTANTIATE_TEST_SUITE_P(InnerLineEnds, QuotedLineEndAtTheMiddleTest,
                         ::testing::Values("\n", "\r\n", std::string(100, '\n')),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace corvane
