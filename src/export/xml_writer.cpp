#include "export/xml_writer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "tracklog/text_encoding.h"

namespace corvane {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

namespace {

// Bytes that a text cannot carry as they are: the five that take an entity, control characters
// (tab, LF and CR among them, though most are kept) and every byte of a multi-byte character,
// which are judged one by one. The numbers and descriptions that make up nearly all of a track
// hold none of them. (plainSixteen finds the same bytes sixteen at a time.)
constexpr auto kNeedsCare = [] {
    std::array<bool, 256> needsCare{};
    for (std::size_t byte = 0; byte < needsCare.size(); ++byte) {
        needsCare[byte] = byte < 0x20 || byte >= 0x80 || byte == '&' || byte == '<' ||
                          byte == '>' || byte == '\'' || byte == '"';
    }
    return needsCare;
}();

bool needsCare(char c) {
    return kNeedsCare[static_cast<unsigned char>(c)];
}

// Sixteen bytes looked at side by side in a vector register (GCC and Clang give such vector
// types on every target, in registers where it has them): one comparison per kind of byte that
// needs care covers all sixteen. As signed bytes, those from 0x80 on are negative, so "below
// 0x20" finds them with the control characters.
using SixteenBytes = signed char __attribute__((vector_size(16)));

bool plainSixteen(const char* bytes) {
    SixteenBytes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    const SixteenBytes care = (lanes < 0x20) | (lanes == '&') | (lanes == '<') | (lanes == '>') |
                              (lanes == '\'') | (lanes == '"');
    std::uint64_t halves[2];
    std::memcpy(halves, &care, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// Where the first byte at or after from that needs care is; the text's size when none does.
// Sixteen bytes at a time, then byte by byte: the numbers and descriptions that make up nearly
// all of a track need none, and a path's coordinates only a CR after each point.
std::size_t nextNeedingCare(std::string_view text, std::size_t from) {
    std::size_t at = from;
    while (at + sizeof(SixteenBytes) <= text.size() && plainSixteen(text.data() + at)) {
        at += sizeof(SixteenBytes);
    }
    while (at < text.size() && !needsCare(text[at])) {
        ++at;
    }
    return at;
}

// True when no byte of text needs care. Quicker than nextNeedingCare for the short texts of a
// track: the last bytes of a text of sixteen or more are looked at in a block that overlaps the
// one before, and a shorter text's bytes without a branch.
bool plainXmlText(std::string_view text) {
    constexpr std::size_t kBlock = sizeof(SixteenBytes);
    if (text.size() < kBlock) {
        bool any = false;
        for (const char c : text) {
            any |= needsCare(c);
        }
        return !any;
    }
    for (std::size_t at = 0; at + kBlock <= text.size(); at += kBlock) {
        if (!plainSixteen(text.data() + at)) {
            return false;
        }
    }
    return plainSixteen(text.data() + text.size() - kBlock);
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
    // One pass gives what the replacements one after another would: "&" goes first there, so
    // the entities brought in by the later ones are never escaped again. Runs of plain
    // characters are copied whole, which is most of every document.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t care = nextNeedingCare(text, i);
        out.append(text.substr(i, care - i));
        if (care == text.size()) {
            return;
        }
        if (const std::string_view entity = entityOf(text[care]); !entity.empty()) {
            out.append(entity);
            i = care + 1;
        } else {
            const XmlCharacter character = xmlCharacterAt(text.substr(care));
            out.append(character.allowed ? text.substr(care, character.length)
                                         : kReplacementCharacter);
            i = care + character.length;
        }
    }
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

XmlWriter::XmlWriter(std::string& collected, std::span<const std::string_view> openElements)
    : out_(collected), rootWritten_(true) {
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
    appendEscaped(value);
    out_.append('"');
}

void XmlWriter::appendEscaped(std::string_view text) {
    if (plainXmlText(text)) {
        out_.append(text);
    } else {
        appendEscapedXml(out_.buffer(), text);
    }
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
    appendEscaped(value);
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
    out_.append('<');
    out_.append(name);
    if (textValue.empty()) {
        out_.append("/>");
    } else {
        out_.append('>');
        appendEscaped(textValue);
        out_.append("</");
        out_.append(name);
        out_.append('>');
    }
    out_.append(kLineEnd);
}

void XmlWriter::finish() {
    while (!open_.empty()) {
        close();
    }
    out_.flush();
}

}  // namespace corvane
