/*
 * Checks escapeXml and XmlWriter. escapeXml turns the five markup characters into entities and
 * replaces bytes XML cannot hold with the replacement character. XmlWriter writes elements in call
 * order through open, attribute, text, element, rawText and close. The written helper runs a
 * builder on a fresh writer and returns the text after finish.
 */
#include "export/xml_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace corvane {
namespace {

// Tab, CR, LF and multibyte UTF-8 pass through. An entity already present is escaped again, and
// ]]> changes only through its >.
TEST(XmlEscapeTest, ReplacesTheFiveCharactersAndNothingElse) {
    const struct {
        std::string_view in;
        std::string_view out;
    } cases[] = {
        {"a & b", "a &amp; b"},
        {"<tag>", "&lt;tag&gt;"},
        {"it's \"x\"", "it&apos;s &quot;x&quot;"},
        {"&amp;", "&amp;amp;"},
        {"tab\tcr\rlf\n", "tab\tcr\rlf\n"},
        {"Stra\xC3\x9F"
         "e ]]>",
         "Stra\xC3\x9F"
         "e ]]&gt;"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeXml(c.in), c.out) << c.in;
    }
}

// Control bytes other than tab, CR and LF, bytes outside well-formed UTF-8, and the two
// non-characters each become the replacement. A bad sequence is replaced byte by byte, so the
// surrogate gives three. DEL, C1 controls and the replacement itself are kept.
TEST(XmlEscapeTest, ReplacesWhatXmlCannotHoldAndKeepsEveryOtherCharacter) {
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a\x01"
         "b\x1F"
         "c",
         "a" + replacement + "b" + replacement + "c"},
        {std::string("nul\0", 4), "nul" + replacement},
        {"del\x7F and C1 \xC2\x85", "del\x7F and C1 \xC2\x85"},
        {"not UTF-8: \xFF\xE9!", "not UTF-8: " + replacement + replacement + "!"},
        {"cut off: \xC3", "cut off: " + replacement},
        {"overlong: \xC0\xAF", "overlong: " + replacement + replacement},
        {"surrogate: \xED\xA0\x80", "surrogate: " + replacement + replacement + replacement},
        {"non-characters: \xEF\xBF\xBE\xEF\xBF\xBF",
         "non-characters: " + replacement + replacement},
        {"kept: \xEF\xBF\xBD \xF0\x9F\x98\x80 \xE2\x82\xAC",
         "kept: \xEF\xBF\xBD \xF0\x9F\x98\x80 \xE2\x82\xAC"},
        {"\x02<\xFF&", replacement + "&lt;" + replacement + "&amp;"},
        {"twelve bytes\x01", "twelve bytes" + replacement},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escapeXml(c.in), c.out) << c.in;
    }
}

std::string written(void (*build)(XmlWriter&)) {
    std::ostringstream out;
    XmlWriter xml(out);
    build(xml);
    xml.finish();
    return out.str();
}

// Each level indents two spaces and every line ends in CR LF. An element with no children or text,
// like empty and item, closes itself with />.
TEST(XmlWriterTest, WritesTheDocumentForm) {
    const std::string text = written([](XmlWriter& xml) {
        xml.open("root");
        xml.attribute("a", "1 & 2");
        xml.attribute("b", "\"q\"");
        xml.element("name", "x<y");
        xml.element("empty", "");
        xml.open("list");
        xml.open("item");
        xml.attribute("id", "7");
        xml.close();
        xml.close();
    });
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<root a=\"1 &amp; 2\" b=\"&quot;q&quot;\">\r\n"
              "  <name>x&lt;y</name>\r\n"
              "  <empty/>\r\n"
              "  <list>\r\n"
              "    <item id=\"7\"/>\r\n"
              "  </list>\r\n"
              "</root>\r\n");
}

// Unlike item above, an empty root gets a start tag and an end tag.
TEST(XmlWriterTest, NeverWritesTheRootAsAnEmptyElementTag) {
    EXPECT_EQ(written([](XmlWriter& xml) { xml.open("gpx"); }),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gpx></gpx>\r\n");
}

// Raw text goes in unescaped right after the start tag's >, before its CR LF, so the next child
// starts on the line after it.
TEST(XmlWriterTest, WritesRawTextBeforeTheChildrenVerbatim) {
    const std::string text = written([](XmlWriter& xml) {
        xml.open("r");
        xml.open("map");
        xml.rawText("\r<i a=\"&amp;\">\r</i>\r");
        xml.element("pair", "p");
        xml.close();
    });
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<r>\r\n"
              "  <map>\r<i a=\"&amp;\">\r</i>\r\r\n"
              "    <pair>p</pair>\r\n"
              "  </map>\r\n"
              "</r>\r\n");
}

// Closing with nothing open, an attribute or text after a child, and a second root all throw
// logic_error.
TEST(XmlWriterTest, RefusesOutOfOrderBuilding) {
    std::ostringstream out;
    XmlWriter xml(out);
    EXPECT_THROW(xml.close(), std::logic_error);
    xml.open("r");
    xml.element("child", "c");
    EXPECT_THROW(xml.attribute("late", "x"), std::logic_error);
    EXPECT_THROW(xml.text("late"), std::logic_error);
    xml.close();
    EXPECT_THROW(xml.open("second"), std::logic_error);
}

}  // namespace
}  // namespace corvane
