// The plain-run scanner stands in for expat: whatever a document holds, a handler must hear the
// same from both, and errors must name the same lines.
#include "xml_reader.h"

#include <gtest/gtest.h>

#include <array>

#include "import_error.h"
#include "import_test_support.h"

namespace corvane::import {
namespace {

// "<p" is the only tag opening that may start a plain run.
constexpr std::array<std::string_view, 1> kRunTags = {"<p"};

// With plainRuns false, a default PlainRuns is passed and expat reads everything; otherwise the
// run tags and the scanAhead flag are passed.
std::vector<std::string> eventsOf(std::string_view document, bool plainRuns, bool scanAhead) {
    MemoryByteSource source(document);
    test::RecordingHandler handler;
    readXml(source, "doc.xml", handler, plainRuns ? PlainRuns{kRunTags, scanAhead} : PlainRuns{});
    return handler.events;
}

// The expat-only events are the reference; both plain-run settings must give the same list.
void expectSameEvents(std::string_view document) {
    const auto byExpat = eventsOf(document, false, false);
    EXPECT_EQ(eventsOf(document, true, false), byExpat);
    EXPECT_EQ(eventsOf(document, true, true), byExpat);
}

struct DocumentCase {
    std::string name;
    std::string document;
};

class PlainRunDocumentTest : public ::testing::TestWithParam<DocumentCase> {};

TEST_P(PlainRunDocumentTest, HandlerHearsWhatExpatTells) {
    expectSameEvents(GetParam().document);
}

// "<p" inside a comment, CDATA or a processing instruction must not start a run. Prefixes and
// changes of the default namespace must resolve as expat resolves them. Default attributes and
// entities from a document type, which the scanner cannot see, must still appear.
INSTANTIATE_TEST_SUITE_P(
    Documents, PlainRunDocumentTest,
    ::testing::Values(
        DocumentCase{"Plain", "<r xmlns='urn:r'><p a='1'><v>1</v></p><p a='2'/></r>"},
        DocumentCase{"NoNamespace", "<r>\n<p a='1'>x</p>\n<p/>\n</r>"},
        DocumentCase{"CrLf", "<r>\r\n<p a='1'>\r\n<v>1</v>\r\n</p>\r\n</r>\r\n"},
        DocumentCase{"References", "<r><p a='&lt;'>1</p><p>a&amp;b</p><p>&#x41;</p></r>"},
        DocumentCase{"RunTagInComment", "<r><!-- <p a='x'/> --><p a='1'/></r>"},
        DocumentCase{"RunTagInCdata", "<r><v><![CDATA[<p a='x'/>]]></v><p/></r>"},
        DocumentCase{"RunTagInProcessingInstruction", "<r><?pi <p a='1'/> ?><p/></r>"},
        DocumentCase{"Prefixes",
                     "<g:r xmlns:g='urn:g' xmlns='urn:d'><p a='1'/><g:p/><p xmlns=''><v/></p>"
                     "<p/></g:r>"},
        DocumentCase{"DefaultChangesInside", "<r xmlns='urn:a'><s xmlns='urn:b'><p/></s><p/></r>"},
        DocumentCase{"DefaultAttributesOfADocumentType",
                     "<!DOCTYPE r [<!ATTLIST p k CDATA 'dflt'>]><r><p a='1'/></r>"},
        DocumentCase{"EntitiesOfADocumentType",
                     "<!DOCTYPE r [<!ENTITY e '<p a=\"9\"/>'>]><r>&e;<p a='1'/></r>"},
        DocumentCase{"MixedContent", "<r><p>x<v/>y</p><p/></r>"},
        DocumentCase{"TextOutsideRuns", "<r>lead<p/>tail</r>"}),
    [](const auto& info) { return info.param.name; });

// Large enough for several blocks, with elements cut at block boundaries, a few that are not
// plain and a comment with a run tag among them.
std::string largeDocument() {
    std::string document = "<?xml version='1.0'?>\n<r xmlns='urn:r'>\n";
    for (int i = 0; i < 40000; ++i) {
        document += "<p n='" + std::to_string(i) + "'><v>" + std::to_string(i * 7) + "</v><t>x" +
                    std::string(static_cast<std::size_t>(i % 13), 'y') + "</t></p>\n";
        // Starting at i 0, every 997th element is followed by a p holding a comment with a run tag
        // and an entity reference, which the parser must read.
        if (i % 997 == 0) {
            document += "<p><!-- <p n='no'/> --><v>&amp;</v></p>\n";
        }
    }
    return document + "</r>\n";
}

TEST(XmlReaderTest, RunsAcrossBlocksTellTheSame) {
    expectSameEvents(largeDocument());
}

// Throws a content error at the element named "bad".
class FailingHandler : public test::RecordingHandler {
public:
    // Throws before recording, so the events stop just before "bad".
    void startElement(const XmlName& name, std::span<const XmlAttribute> attributes) override {
        if (name.local == "bad") {
            throw ContentError("bad element");
        }
        RecordingHandler::startElement(name, attributes);
    }
};

// Returns the message of the first import error, which ends with the file name and line, or "no
// error" when the document reads through.
std::string errorOf(std::string_view document, bool plainRuns, bool scanAhead = false) {
    MemoryByteSource source(document);
    FailingHandler handler;
    try {
        readXml(source, "doc.xml", handler,
                plainRuns ? PlainRuns{kRunTags, scanAhead} : PlainRuns{});
    } catch (const TrackImportError& error) {
        return error.what();
    }
    return "no error";
}

struct ErrorCase {
    std::string name;
    std::string document;
    std::string error;
};

class XmlErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(XmlErrorTest, NamesTheLineWhicheverReadsIt) {
    const auto& [name, document, error] = GetParam();
    // All three readings must name the same line, whether expat or the scanner met the element.
    EXPECT_EQ(errorOf(document, false), error);
    EXPECT_EQ(errorOf(document, true), error);
    EXPECT_EQ(errorOf(document, true, true), error);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, XmlErrorTest,
    ::testing::Values(
        ErrorCase{"HandlerInRun", "<r>\n<p/>\n<p>\n<v/>\n</p>\n<p><bad/></p>\n</r>",
                  "bad element (doc.xml, line 6)"},
        ErrorCase{"HandlerInsideARunElement", "<r>\n<p/>\n<p>\n<v/>\n<bad/>\n</p>\n</r>",
                  "bad element (doc.xml, line 5)"},
        ErrorCase{"HandlerInRunAfterExpat", "<r>\n<!-- a\nb -->\n<p/>\n\n<p><bad/></p></r>",
                  "bad element (doc.xml, line 6)"},
        ErrorCase{"Truncated", "<r>\n<p/>\n<p a='1",
                  "the XML is not well-formed: unclosed token (the file ends "
                  "in the middle of its XML: is it cut short?) (doc.xml, line 3)"},
        ErrorCase{"Mismatched", "<r>\n<p/>\n<p><v></p>\n</r>",
                  "the XML is not well-formed: mismatched tag (doc.xml, line 3)"},
        ErrorCase{"RepeatedAttribute", "<r>\n<p/>\n\n<p a='1' a='2'/></r>",
                  "the XML is not well-formed: duplicate attribute (doc.xml, line 4)"},
        ErrorCase{"Empty", "",
                  "the XML is not well-formed: no element found "
                  "(the file ends in the middle of its XML: is it cut short?) (doc.xml, line 1)"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace corvane::import
