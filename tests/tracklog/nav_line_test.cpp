/*
 * Checks that navLine writes a fix as one comma-separated log line, and that appendLogTextColumn
 * quotes a text column only when it would not read back otherwise. It then checks that parsing a
 * written line gives the same text for every field.
 */
#include "tracklog/nav_line.h"

#include <gtest/gtest.h>

#include "tracklog/log_file_reader.h"
#include "tracklog/value_text.h"

namespace corvane {
namespace {

TrackPoint sampleFix() {
    return parseLogLine("2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,");
}

TEST(NavLineTest, WritesTheDocumentedForm) {
    EXPECT_EQ(navLine(sampleFix()), "2008/03/15 12:34:56,113.954321,E,22.54321,N,45,12.5,1,3,,,");
    // A line parsed from nothing has every field null, which writes as twelve empty columns.
    EXPECT_EQ(navLine(parseLogLine("")), ",,,,,,,,,,,");
}

struct QuotingCase {
    const char* text;
    const char* column;
};

// Quoting is needed for commas, quotes (which are doubled), leading or trailing white space and
// line breaks. An inner space on its own is left bare.
TEST(NavLineTest, QuotesOnlyTextsThatWouldNotReadBack) {
    const QuotingCase cases[] = {
        {"IMG_0001.JPG", "IMG_0001.JPG"},
        {"/photos/trip 2008", "/photos/trip 2008"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {" leading", "\" leading\""},
        {"trailing\t", "\"trailing\t\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string column;
        appendLogTextColumn(column, c.text);
        EXPECT_EQ(column, c.column) << c.text;
    }
}

TEST(NavLineTest, EveryWrittenLineReadsBackToTheSameFields) {
    const char* const texts[] = {"C:\\Photos, 2008", "say \"cheese\"", " x ", "\"", "a\"\"b", ",,,",
                                 "Caf\xC3\xA9"};
    for (const char* text : texts) {
        TrackPoint fix = sampleFix();
        fix.path = text;
        fix.fileName = std::string(text) + ".jpg";
        fix.reserved = text;
        // The path, file name and reserved columns all carry the awkward text, including quotes
        // and commas.
        const std::vector<TrackPoint> back = parseLogText(navLine(fix) + "\r\n");
        ASSERT_EQ(back.size(), 1u) << text;
        for (int k = 0; k < kFieldCount; ++k) {
            const auto field = static_cast<Field>(k);
            EXPECT_EQ(fieldText(back[0], field), fieldText(fix, field)) << text << " field " << k;
        }
    }
}

}  // namespace
}  // namespace corvane
