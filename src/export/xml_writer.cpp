#include "export/xml_writer.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "tracklog/text_encoding.h"

namespace corvane {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

namespace {

// Bytes of word equal to the byte in pattern (repeated eight times) get their high bit set.
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t hasByte(std::uint64_t word, unsigned char byte) {
    const std::uint64_t x = word ^ (kLowBits * byte);
    return (x - kLowBits) & ~x & kHighBits;
}

// Some byte of word is below 0x20 or above 0x7F.
std::uint64_t hasControlOrHighByte(std::uint64_t word) {
    return ((word - kLowBits * 0x20) & ~word & kHighBits) | (word & kHighBits);
}

// True when text is printable ASCII without any of the five characters that need an entity: the
// numbers and descriptions that make up nearly all of a track are checked eight bytes at a time.
bool plainXmlText(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((hasByte(word, '&') | hasByte(word, '<') | hasByte(word, '>') | hasByte(word, '\'') |
             hasByte(word, '"') | hasControlOrHighByte(word)) != 0) {
            return false;
        }
    }
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c > 0x7F || c == '&' || c == '<' || c == '>' || c == '\'' || c == '"') {
            return false;
        }
    }
    return true;
}

std::string_view entityOf(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '\'':
            return "&apos;";
        case '"':
            return "&quot;";
        default:
            return {};
    }
}

// What stands for a character that XML 1.0 cannot hold, not even as a reference.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A character at the start of a text (a byte below 0x20 or above 0x7F): its length, 1 for a byte
// that is not UTF-8, and whether XML 1.0 can hold it. It cannot hold control characters other
// than tab, LF and CR, U+FFFE and U+FFFF, nor bytes that are not UTF-8.
struct XmlCharacter {
    std::size_t length;
    bool allowed;
};

XmlCharacter xmlCharacterAt(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x20) {
        return {1, lead == '\t' || lead == '\n' || lead == '\r'};
    }
    char32_t codePoint = 0;
    const std::size_t length = decodeUtf8(text, codePoint);
    if (length == 0) {
        return {1, false};
    }
    return {length, codePoint != 0xFFFE && codePoint != 0xFFFF};
}

}  // namespace

void appendEscapedXml(std::string& out, std::string_view text) {
    if (plainXmlText(text)) {
        out.append(text);
        return;
    }
    // One pass gives what the replacements one after another would: "&" goes first there, so
    // the entities brought in by the later ones are never escaped again. Runs of plain
    // characters are copied whole, which is most of every document.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80 && entityOf(text[i]).empty()) {
            ++i;
            continue;
        }
        out.append(text.substr(runStart, i - runStart));
        if (const std::string_view entity = entityOf(text[i]); !entity.empty()) {
            out.append(entity);
            ++i;
        } else {
            const XmlCharacter character = xmlCharacterAt(text.substr(i));
            out.append(character.allowed ? text.substr(i, character.length)
                                         : kReplacementCharacter);
            i += character.length;
        }
        runStart = i;
    }
    out.append(text.substr(runStart));
}

std::string escapeXml(std::string_view text) {
    std::string out;
    appendEscapedXml(out, text);
    return out;
}

XmlWriter::XmlWriter(std::ostream& out) : out_(out) {
    out_.append(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    out_.append(kLineEnd);
}

XmlWriter::XmlWriter(std::ostream& out, std::span<const std::string_view> openElements)
    : out_(out), rootWritten_(true) {
    for (const std::string_view name : openElements) {
        open_.push_back(OpenElement{name, false, false, true});
    }
}

void XmlWriter::appendChildren(std::string_view markup) {
    if (markup.empty()) {
        return;
    }
    OpenElement& parent = innermost();
    startContent(parent);
    if (!parent.hasChildren) {
        out_.append(kLineEnd);
        parent.hasChildren = true;
    }
    out_.append(markup);
}

XmlWriter::OpenElement& XmlWriter::innermost() {
    if (open_.empty()) {
        throw std::logic_error("XML writer: no element is open");
    }
    return open_.back();
}

void XmlWriter::indent(std::size_t level) {
    out_.append(2 * level, ' ');
}

void XmlWriter::startContent(OpenElement& element) {
    if (element.startTagOpen) {
        out_.append('>');
        element.startTagOpen = false;
    }
}

void XmlWriter::startChild() {
    if (open_.empty()) {
        if (rootWritten_) {
            throw std::logic_error("XML writer: a document has one root element");
        }
        rootWritten_ = true;
    } else {
        OpenElement& parent = open_.back();
        startContent(parent);
        if (!parent.hasChildren) {
            out_.append(kLineEnd);
            parent.hasChildren = true;
        }
    }
    indent(open_.size());
}

void XmlWriter::open(std::string_view name) {
    startChild();
    out_.append('<');
    out_.append(name);
    open_.push_back(OpenElement{name});
}

void XmlWriter::attribute(std::string_view name, std::string_view value) {
    if (!innermost().startTagOpen) {
        throw std::logic_error("XML writer: attributes come before text and children");
    }
    out_.append(' ');
    out_.append(name);
    out_.append("=\"");
    appendEscapedXml(out_.buffer(), value);
    out_.append('"');
}

void XmlWriter::startText(std::string_view value) {
    OpenElement& element = innermost();
    if (element.hasChildren || element.hasText) {
        throw std::logic_error("XML writer: an element's text comes once, before its children");
    }
    if (!value.empty()) {
        startContent(element);
        element.hasText = true;
    }
}

void XmlWriter::rawText(std::string_view value) {
    startText(value);
    out_.append(value);
}

void XmlWriter::text(std::string_view value) {
    startText(value);
    appendEscapedXml(out_.buffer(), value);
}

void XmlWriter::close() {
    OpenElement& element = innermost();
    const bool isRoot = open_.size() == 1;
    if (element.hasChildren) {
        indent(open_.size() - 1);
    }
    if (element.startTagOpen && !isRoot) {
        out_.append("/>");
    } else {
        startContent(element);
        out_.append("</");
        out_.append(element.name);
        out_.append('>');
    }
    open_.pop_back();
    out_.append(kLineEnd);
}

void XmlWriter::element(std::string_view name, std::string_view textValue) {
    // open, text and close in one go: most of a document is such elements.
    if (open_.empty()) {
        open(name);
        text(textValue);
        close();
        return;
    }
    startChild();
    std::string& out = out_.buffer();
    out.push_back('<');
    out.append(name);
    if (textValue.empty()) {
        out.append("/>");
    } else {
        out.push_back('>');
        appendEscapedXml(out, textValue);
        out.append("</");
        out.append(name);
        out.push_back('>');
    }
    out.append(kLineEnd);
}

void XmlWriter::finish() {
    while (!open_.empty()) {
        close();
    }
    out_.flush();
}

}  // namespace corvane
