#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/chunked_output.h"

namespace corvane {

// Appends text with "&", "<", ">", "'" and '"' replaced by their entities, and each character that
// XML 1.0 cannot hold (control characters other than tab, LF and CR, U+FFFE, U+FFFF, bytes that
// are not UTF-8) by U+FFFD, so that any text makes a well-formed document; nothing else changes
// (CR, LF and tab stay as they are).
void appendEscapedXml(std::string& out, std::string_view text);
std::string escapeXml(std::string_view text);

// Writes the XML document form that the GPX, KML and KMZ documents share, element by element as
// the document is built, so that a million track points never sit in memory as a tree:
// the declaration and CR LF, then the root; each element at two spaces per level of depth, its
// attributes in the order added, its text right after the start tag, its children each on a line
// of their own (CR LF after each), and its end tag at its own indent; an element other than the
// root with neither text nor children as an empty-element tag; the root followed by CR LF.
// An element takes its attributes, then its text, then its children, in that order.
class XmlWriter {
public:
    // Writes the declaration.
    explicit XmlWriter(std::ostream& out);
    // Writes no declaration and goes on inside the given open elements (root first), as if
    // their children had begun: what it writes belongs in the middle of such a document, where
    // appendChildren of a writer at that depth takes it.
    XmlWriter(std::ostream& out, std::span<const std::string_view> openElements);
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // Starts a child of the innermost open element (or the root). Element names are kept by
    // reference until the element is closed: string literals, as every document here uses.
    void open(std::string_view name);
    // Adds an attribute to the element just opened; the value is escaped.
    void attribute(std::string_view name, std::string_view value);
    // Sets the text of the innermost open element, escaped; an empty text is no text.
    void text(std::string_view value);
    // Sets the text verbatim, for content that is markup already.
    void rawText(std::string_view value);
    // Ends the innermost open element.
    void close();
    // An element with text and no children, in one call.
    void element(std::string_view name, std::string_view textValue);

    // Adds children of the innermost open element that a continuing writer at this depth wrote.
    void appendChildren(std::string_view markup);

    std::size_t depth() const { return open_.size(); }
    // Ends every open element and flushes the stream.
    void finish();
    // Passes everything on and flushes the stream, leaving the elements open.
    void flush() { out_.flush(); }
    // Call between records so the collected output reaches the stream in blocks.
    void passOnIfFull() { out_.passOnIfFull(); }

private:
    struct OpenElement {
        std::string_view name;
        bool startTagOpen = true;
        bool hasText = false;
        bool hasChildren = false;
    };
    void startContent(OpenElement& element);
    // Ends the parent's start tag or the line of its previous child, then indents.
    void startChild();
    // Checks that text may come now and, unless it is empty, ends the start tag.
    void startText(std::string_view value);
    void indent(std::size_t level);
    OpenElement& innermost();

    ChunkedOutput out_;
    std::vector<OpenElement> open_;
    bool rootWritten_ = false;
};

}  // namespace corvane
