#include "export/xml_writer.h"

#include <array>
#include <stdexcept>

namespace corvane {

namespace {
constexpr std::string_view kLineEnd = "\r\n";
}  // namespace

void appendEscapedXml(std::string& out, std::string_view text) {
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
        open_.push_back(OpenElement{std::string(name), false, false, true});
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

void XmlWriter::open(std::string_view name) {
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
    out_.append('<');
    out_.append(name);
    open_.push_back(OpenElement{std::string(name)});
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
    open(name);
    text(textValue);
    close();
}

void XmlWriter::finish() {
    while (!open_.empty()) {
        close();
    }
    out_.flush();
}

}  // namespace corvane
