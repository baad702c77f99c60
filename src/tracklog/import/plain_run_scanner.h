#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "xml_handler.h"

namespace corvane::import {

// A fast path beside the XML parser for the bulk of large track files: long runs of small,
// plain elements (a GPX track segment's points). Plain means: names without prefixes, attributes
// in quotes without entity references, line breaks or namespace declarations, content that is
// either text without references or markup, or child elements with blanks between them, and
// ASCII throughout. Every plain element is well-formed XML whose events do not depend on
// anything outside it, so the parser may skip it; the first thing that is not plain stops the
// scanner, and the parser carries on from there and judges it.
class PlainRunScanner;

// Plain elements as the scanner read them, told to a handler later (perhaps by another thread:
// their texts point into the scanned bytes, which must outlive them).
class PlainElements {
public:
    void clear();
    std::size_t size() const { return elements_.size(); }
    // Tells handler of element index as the parser would, the default namespace being space.
    void tell(std::size_t index, std::string_view space, XmlHandler& handler) const;
    // Line ends between the start of the scan that read element index and the element.
    std::size_t lineEndsBefore(std::size_t index) const { return elements_[index].lineEndsBefore; }
    // When the handler threw: line ends between the start of the element being told and the
    // part of it the handler was told last.
    std::size_t lineEndsIntoFailedElement() const { return lineEndsIntoFailedElement_; }

private:
    friend class PlainRunScanner;
    // An element without children is one event, a leaf; the others a start and an end.
    struct Event {
        enum Kind : unsigned char { Start, End, Leaf } kind;
        unsigned char attributeCount;
        std::uint32_t firstAttribute;
        std::string_view name;
        std::string_view text;  // of a leaf
    };
    struct Element {
        std::size_t firstEvent;
        std::size_t lineEndsBefore;
    };

    // Tells events [i, end), leaving i at the one told last.
    void tellEvents(std::size_t& i, std::size_t end, std::string_view space,
                    XmlHandler& handler) const;

    std::vector<Event> events_;
    std::vector<XmlAttribute> attributes_;
    std::vector<Element> elements_;
    mutable std::size_t lineEndsIntoFailedElement_ = 0;
};

class PlainRunScanner {
public:
    struct Result {
        std::size_t consumed = 0;     // bytes of whole plain elements and the blanks between them
        std::size_t lineEnds = 0;     // line ends in those bytes
        bool needsMoreInput = false;  // stopped at the end of text, where more may be plain
    };

    // Reads plain elements from the start of text into out, each only once it is complete.
    // endOfInput: text is all there is.
    Result scan(std::string_view text, bool endOfInput, PlainElements& out);

private:
    enum class Outcome { Complete, NotPlain, Incomplete };
    using Event = PlainElements::Event;
    static constexpr std::size_t kMaxEventsPerElement = 64;
    static constexpr std::size_t kMaxAttributesPerElement = 16;
    static constexpr int kMaxDepth = 6;

    Outcome parseElement(const char*& at, const char* end, int depth);
    Outcome parseStartTag(const char*& at, const char* end, std::string_view& name, bool& empty);
    bool addEvent(Event::Kind kind, std::string_view name, std::size_t firstAttribute = 0,
                  std::size_t attributeCount = 0);
    const char* skipBlanks(const char* at, const char* end);

    PlainElements* out_ = nullptr;
    std::size_t elementEvents_ = 0;  // where the element being read starts in out_
    std::size_t elementAttributes_ = 0;
    std::size_t lineEnds_ = 0;  // since the start of the scan
};

}  // namespace corvane::import
