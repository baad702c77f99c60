#include "export/xml_writer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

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

// True when none of the five characters that need an entity occurs in text: the numbers and
// descriptions that make up nearly all of a track are checked eight bytes at a time.
bool plainXmlText(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((hasByte(word, '&') | hasByte(word, '<') | hasByte(word, '>') | hasByte(word, '\'') |
             hasByte(word, '"')) != 0) {
            return false;
        }
    }
    for (; i < text.size(); ++i) {
        switch (text[i]) {
            case '&':
            case '<':
            case '>':
            case '\'':
            case '"':
                return false;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

void appendEscapedXml(std::string& out, std::string_view text) {
    if (plainXmlText(text)) {
        out.append(text);
        return;
    }
    // One pass gives what the replacements one after another would: "&" goes first there, so
    // the entities brought in by the later ones are never escaped again. Runs without any of the
    // five characters are copied whole, which is most of every document.
    static constexpr auto kSpecial = [] {
        std::array<bool, 256> special{};
        for (const unsigned char c : std::string_view("&<>'\"")) {
            special[c] = true;
        }
        return special;
    }();
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!kSpecial[static_cast<unsigned char>(text[i])]) {
            continue;
        }
        std::string_view entity;
        switch (text[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '\'':
                entity = "&apos;";
                break;
            case '"':
                entity = "&quot;";
                break;
            default:
                continue;
        }
        out.append(text.substr(runStart, i - runStart));
        out.append(entity);
        runStart = i + 1;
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
