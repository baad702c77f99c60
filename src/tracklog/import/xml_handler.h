#pragma once

#include <span>
#include <string_view>

namespace corvane::import {

struct XmlName {
    // The namespace; empty for none. The reader keeps one copy of each namespace of a document,
    // so two names are in the same namespace exactly when their spaces share data().
    std::string_view space;
    std::string_view local;
};

// Equal texts, compared in place: names are short, and a library call per comparison would cost
// more than the comparison over millions of elements.
inline bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

struct XmlAttribute {
    XmlName name;
    std::string_view value;
};

// Told the content of an XML document as it streams past. The texts are valid only during the
// call.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void startElement(const XmlName& name, std::span<const XmlAttribute> attributes) = 0;
    virtual void endElement(const XmlName& name) = 0;
    // Text of the element open now, possibly in several pieces. Blanks between elements may or
    // may not be told.
    virtual void characters(std::string_view text) = 0;
    // An element without child elements, whole: its text (empty for none) comes in one piece.
    // The same as its start, text and end, which is what handlers that take nothing from it at
    // once need not override.
    virtual void leafElement(const XmlName& name, std::span<const XmlAttribute> attributes,
                             std::string_view text) {
        startElement(name, attributes);
        if (!text.empty()) {
            characters(text);
        }
        endElement(name);
    }
    // Whether the content of the element open now may come from the plain-run scanner, which
    // tells elements without namespace prefixes and takes the default namespace for them.
    virtual bool acceptsPlainRuns() const { return false; }
};

}  // namespace corvane::import
