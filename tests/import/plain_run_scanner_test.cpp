/*
 * Tests a scanner that reads runs of simple XML elements without a full parser. It stores each
 * element it accepts in a PlainElements list and reports how many bytes it consumed, how many line
 * ends those bytes held and whether it needs more input. The scan helper replays every stored
 * element into a recording handler under the namespace "urn:x", so each test compares event
 * strings. The cases cover what the scanner takes, the forms it leaves to the parser, elements cut
 * by the end of the text and an element too large to hold.
 */
#include "plain_run_scanner.h"

#include <gtest/gtest.h>

#include "import_test_support.h"

namespace corvane::import {
namespace {

struct Scanned {
    PlainRunScanner::Result result;
    std::vector<std::string> events;
};

// Runs one scan and then tells each stored element, by index, to a recording handler. The elements
// must be filled before they are told, which is why the result is taken first and the events are
// copied in afterwards.
Scanned scan(std::string_view text, bool endOfInput = true) {
    PlainRunScanner scanner;
    PlainElements elements;
    Scanned scanned{scanner.scan(text, endOfInput, elements), {}};
    test::RecordingHandler handler;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        elements.tell(i, "urn:x", handler);
    }
    scanned.events = handler.events;
    return scanned;
}

TEST(PlainRunScannerTest, TellsPlainElementsAsAParserWould) {
    // The text ends in a cut "<q>" and endOfInput is false, yet the scan stops at the second p
    // before it reaches the cut element.
    const auto scanned =
        scan("<p a=\"1\" b='x y'><v>12.5</v><w/><u> </u></p>\n  <p c = \"&gt\"/><q>", false);
    // The second p holds an entity reference: the parser must read it.
    EXPECT_EQ(scanned.result.consumed, std::string_view("<p a=\"1\" b='x y'><v>12.5</v><w/><u> "
                                                        "</u></p>\n  ")
                                           .size());
    // Needs no more input even though the text ends mid-element: the stop at the second p comes
    // first.
    EXPECT_FALSE(scanned.result.needsMoreInput);
    // Counts the one newline inside the consumed bytes.
    EXPECT_EQ(scanned.result.lineEnds, 1u);
    // Attribute values arrive unquoted, and the blank-only text of u gives no text event.
    EXPECT_EQ(scanned.events,
              (std::vector<std::string>{"start {urn:x}p a=1 b=x y", "start {urn:x}v", "text 12.5",
                                        "end {urn:x}v", "start {urn:x}w", "end {urn:x}w",
                                        "start {urn:x}u", "end {urn:x}u", "end {urn:x}p"}));
}

struct StopCase {
    std::string name;
    std::string text;
};

class PlainRunStopTest : public ::testing::TestWithParam<StopCase> {};

// Each of these needs the parser; the scanner takes the element before and stops at them.
TEST_P(PlainRunStopTest, LeavesWhatIsNotPlainToTheParser) {
    // The element before is 11 bytes, counting its newline; it is the only element taken, so it
    // gives two events (start and end), and the trailing "<p/>" is never reached.
    const std::string before = "<p a=\"1\"/>\n";
    const auto scanned = scan(before + GetParam().text + "<p/>", true);
    EXPECT_EQ(scanned.result.consumed, before.size());
    EXPECT_EQ(scanned.events.size(), 2u);
}

// TooDeep nests eight levels and TooManyAttributes gives seventeen attributes; the scanner stops
// at both, so its limits lie below these numbers.
INSTANTIATE_TEST_SUITE_P(
    Forms, PlainRunStopTest,
    ::testing::Values(
        StopCase{"Prefix", "<g:p/>"}, StopCase{"PrefixedAttribute", "<p x:a='1'/>"},
        StopCase{"Declaration", "<p xmlns='urn:y'/>"}, StopCase{"Reference", "<p>a&amp;b</p>"},
        StopCase{"ReferenceInValue", "<p a='&lt;'/>"}, StopCase{"TabInValue", "<p a='x\ty'/>"},
        StopCase{"CarriageReturnInText", "<p>a\r\nb</p>"}, StopCase{"MixedContent", "<p>a<q/></p>"},
        StopCase{"Comment", "<p><!-- c --></p>"}, StopCase{"Cdata", "<p><![CDATA[x]]></p>"},
        StopCase{"CdataEndInText", "<p>a]]>b</p>"}, StopCase{"ProcessingInstruction", "<?pi x?>"},
        StopCase{"NonAscii", "<p>\xC3\xA9</p>"}, StopCase{"ControlCharacter", "<p>\x01</p>"},
        StopCase{"RepeatedAttribute", "<p a='1' a='2'/>"},
        StopCase{"AttributeWithoutBlank", "<p a='1'b='2'/>"}, StopCase{"UnquotedValue", "<p a=1/>"},
        StopCase{"MismatchedEnd", "<p><q></p></q>"}, StopCase{"Text", "loose text"},
        StopCase{"EndTag", "</p>"},
        StopCase{"TooDeep", "<a><b><c><d><e><f><g><h/></g></f></e></d></c></b></a>"},
        StopCase{"TooManyAttributes",
                 "<p a='1' b='1' c='1' d='1' e='1' f='1' g='1' h='1' i='1' j='1' "
                 "k='1' l='1' m='1' n='1' o='1' p='1' q='1'/>"}),
    [](const auto& info) { return info.param.name; });

TEST(PlainRunScannerTest, AsksForMoreWhereAnElementIsCut) {
    // The first element plus its newline is 11 bytes; the second is cut inside v while endOfInput
    // is false.
    const auto scanned = scan("<p a=\"1\"/>\n<p a=\"2\"><v>1", false);
    EXPECT_EQ(scanned.result.consumed, 11u);
    // Consumed stays at 11 and the scanner asks for more input, so the caller must return with the
    // cut bytes plus whatever follows them.
    EXPECT_TRUE(scanned.result.needsMoreInput);
    EXPECT_EQ(scanned.events.size(), 2u);
}

TEST(PlainRunScannerTest, AtTheEndOfInputACutElementIsTheParsersToReport) {
    // The same text with endOfInput true: the scanner asks for nothing more and leaves the cut
    // element unconsumed for the parser to report.
    const auto scanned = scan("<p a=\"1\"/>\n<p a=\"2\"><v>1", true);
    EXPECT_EQ(scanned.result.consumed, 11u);
    EXPECT_FALSE(scanned.result.needsMoreInput);
}

TEST(PlainRunScannerTest, AnElementTooLargeToHoldIsLeftToTheParser) {
    // The whole element is 70007 bytes; the first 69000 of them hold no end tag.
    const std::string huge = "<p>" + std::string(70000, 'x') + "</p>";
    const auto scanned = scan(huge.substr(0, 69000), false);
    // The scanner consumes nothing and does not ask for more, so an element this size goes to the
    // parser rather than being buffered.
    EXPECT_EQ(scanned.result.consumed, 0u);
    EXPECT_FALSE(scanned.result.needsMoreInput);
}

}  // namespace
}  // namespace corvane::import
