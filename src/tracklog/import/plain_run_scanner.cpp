#include "plain_run_scanner.h"

#include "import_error.h"

#include <algorithm>
#include <array>

namespace corvane::import {

namespace {

// An element bigger than this is left to the parser: the scanner needs a whole element in the
// buffer, and a plain point is a few hundred bytes.
constexpr std::size_t kMaxElementBytes = 1 << 16;

// What each byte may be to the scanner, from one table look-up (a chain of comparisons per
// character costs several times more over a large file).
enum CharFlags : unsigned char {
    kBlank = 1,       // space, tab, CR, LF
    kLineFeed = 2,    // LF
    kText = 4,        // stands in plain text as it is: printable ASCII but < and &, tab and LF
    kValue = 8,       // stands in a plain attribute value: printable ASCII but < and &
    kNameStart = 16,  // ASCII letters and _
    kName = 32,       // kNameStart, digits, - and .
};

constexpr std::array<unsigned char, 256> kCharFlags = [] {
    std::array<unsigned char, 256> flags{};
    for (int c = 0x20; c < 0x7F; ++c) {
        if (c != '<' && c != '&') {
            flags[c] |= kText | kValue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        if (letter) {
            flags[c] |= kNameStart | kName;
        }
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            flags[c] |= kName;
        }
    }
    flags[' '] |= kBlank;
    flags['\t'] |= kBlank | kText;
    flags['\n'] |= kBlank | kLineFeed | kText;
    flags['\r'] |= kBlank;
    return flags;
}();

unsigned flagsOf(char c) {
    return kCharFlags[static_cast<unsigned char>(c)];
}

bool isBlank(char c) {
    return (flagsOf(c) & kBlank) != 0;
}

bool isNameStart(char c) {
    return (flagsOf(c) & kNameStart) != 0;
}

bool isNameChar(char c) {
    return (flagsOf(c) & kName) != 0;
}

// What a text between markup is made of.
struct TextSummary {
    std::size_t lineEnds = 0;
    bool blanksOnly = true;
    bool plain = true;  // every character stands in plain text as it is (CR does not)
};

// The '<' that ends a text starting at from, or null when to comes first; the text is summarised
// on the way. The texts of a point are short: one loop that looks at each byte once costs less
// than a search followed by a second pass.
const char* scanText(const char* from, const char* to, TextSummary& summary) {
    std::size_t lineEnds = 0;
    unsigned common = kBlank | kText;
    for (const char* c = from; c != to; ++c) {
        if (*c == '<') {
            summary = {lineEnds / kLineFeed, (common & kBlank) != 0, (common & kText) != 0};
            return c;
        }
        const unsigned flags = flagsOf(*c);
        lineEnds += flags & kLineFeed;
        common &= flags;
    }
    return nullptr;
}

// The closing quote of an attribute value starting at from, or null when to comes first; plain
// tells whether every character on the way stands in a plain value as it is.
const char* scanValue(const char* from, const char* to, char quote, bool& plain) {
    unsigned common = kValue;
    for (const char* c = from; c != to; ++c) {
        if (*c == quote) {
            plain = common != 0;
            return c;
        }
        common &= flagsOf(*c);
    }
    return nullptr;
}

}  // namespace

// Counts the line ends it passes: a run's lines are the parser's lines no longer.
inline const char* PlainRunScanner::skipBlanks(const char* at, const char* end) {
    if (at == end || !isBlank(*at)) {
        return at;
    }
    std::size_t lineEnds = 0;
    while (at != end && isBlank(*at)) {
        lineEnds += flagsOf(*at) & kLineFeed;
        ++at;
    }
    lineEnds_ += lineEnds / kLineFeed;
    return at;
}

inline bool PlainRunScanner::addEvent(Event::Kind kind, std::string_view name,
                                      std::size_t firstAttribute, std::size_t attributeCount) {
    if (out_->events_.size() - elementEvents_ == kMaxEventsPerElement) {
        return false;
    }
    out_->events_.push_back({kind,
                             static_cast<unsigned char>(attributeCount),
                             static_cast<std::uint32_t>(firstAttribute),
                             name,
                             {}});
    return true;
}

// '<' name (blanks name '=' quoted value)* blanks? ('>' | '/>'), at on the '<'.
PlainRunScanner::Outcome PlainRunScanner::parseStartTag(const char*& at, const char* end,
                                                        std::string_view& name, bool& empty) {
    const char* p = at + 1;
    const char* nameStart = p;
    if (p == end) {
        return Outcome::Incomplete;
    }
    if (!isNameStart(*p)) {
        return Outcome::NotPlain;
    }
    while (p != end && isNameChar(*p)) {
        ++p;
    }
    name = std::string_view(nameStart, static_cast<std::size_t>(p - nameStart));
    std::vector<XmlAttribute>& attributes = out_->attributes_;
    const std::size_t firstAttribute = attributes.size();
    for (;;) {
        const char* afterBlanks = skipBlanks(p, end);
        if (afterBlanks == end) {
            return Outcome::Incomplete;
        }
        if (*afterBlanks == '>' || *afterBlanks == '/') {
            if (*afterBlanks == '/') {
                if (afterBlanks + 1 == end) {
                    return Outcome::Incomplete;
                }
                if (afterBlanks[1] != '>') {
                    return Outcome::NotPlain;
                }
                empty = true;
                at = afterBlanks + 2;
            } else {
                empty = false;
                at = afterBlanks + 1;
            }
            return addEvent(Event::Start, name, firstAttribute, attributes.size() - firstAttribute)
                       ? Outcome::Complete
                       : Outcome::NotPlain;
        }
        // An attribute needs a blank before it; a prefix or namespace declaration needs the
        // parser.
        if (afterBlanks == p || !isNameStart(*afterBlanks)) {
            return Outcome::NotPlain;
        }
        p = afterBlanks;
        const char* attributeStart = p;
        while (p != end && isNameChar(*p)) {
            ++p;
        }
        const std::string_view attributeName(attributeStart,
                                             static_cast<std::size_t>(p - attributeStart));
        if (attributeName.size() >= 5 && sameText(attributeName.substr(0, 5), "xmlns")) {
            return Outcome::NotPlain;
        }
        p = skipBlanks(p, end);
        if (p == end) {
            return Outcome::Incomplete;
        }
        if (*p != '=') {
            return Outcome::NotPlain;
        }
        p = skipBlanks(p + 1, end);
        if (p == end) {
            return Outcome::Incomplete;
        }
        const char quote = *p;
        if (quote != '"' && quote != '\'') {
            return Outcome::NotPlain;
        }
        const char* valueStart = p + 1;
        bool plainValue = false;
        const char* valueEnd = scanValue(valueStart, end, quote, plainValue);
        if (valueEnd == nullptr) {
            return Outcome::Incomplete;
        }
        if (!plainValue) {
            return Outcome::NotPlain;
        }
        // A repeated attribute is an error the parser reports.
        for (std::size_t i = firstAttribute; i < attributes.size(); ++i) {
            if (sameText(attributes[i].name.local, attributeName)) {
                return Outcome::NotPlain;
            }
        }
        if (attributes.size() - elementAttributes_ == kMaxAttributesPerElement) {
            return Outcome::NotPlain;
        }
        attributes.push_back(
            {{{}, attributeName},
             std::string_view(valueStart, static_cast<std::size_t>(valueEnd - valueStart))});
        p = valueEnd + 1;
    }
}

PlainRunScanner::Outcome PlainRunScanner::parseElement(const char*& at, const char* end,
                                                       int depth) {
    if (depth > kMaxDepth) {
        return Outcome::NotPlain;
    }
    std::string_view name;
    bool empty = false;
    const char* p = at;
    const std::size_t start = out_->events_.size();
    if (const Outcome outcome = parseStartTag(p, end, name, empty); outcome != Outcome::Complete) {
        return outcome;
    }
    bool hasChildren = false;
    std::string_view text;
    if (!empty) {
        for (;;) {
            const char* textStart = p;
            TextSummary summary;
            p = scanText(p, end, summary);
            if (p == nullptr || end - p < 2) {
                return Outcome::Incomplete;
            }
            lineEnds_ += summary.lineEnds;
            if (p[1] == '/') {
                if (!hasChildren) {
                    text = std::string_view(textStart, static_cast<std::size_t>(p - textStart));
                    // Text must be as the parser would tell it: no CR (it turns line ends into
                    // LF), no references, and never "]]>".
                    if (!summary.plain || text.find("]]>") != std::string_view::npos) {
                        return Outcome::NotPlain;
                    }
                }
                break;
            }
            // Text beside child elements is mixed content.
            if (!summary.blanksOnly) {
                return Outcome::NotPlain;
            }
            hasChildren = true;
            if (const Outcome outcome = parseElement(p, end, depth + 1);
                outcome != Outcome::Complete) {
                return outcome;
            }
        }
        // '</' name blanks? '>'
        p += 2;
        if (static_cast<std::size_t>(end - p) < name.size() + 1) {
            return Outcome::Incomplete;
        }
        if (!sameText(std::string_view(p, name.size()), name) || isNameChar(p[name.size()])) {
            return Outcome::NotPlain;
        }
        p = skipBlanks(p + name.size(), end);
        if (p == end) {
            return Outcome::Incomplete;
        }
        if (*p != '>') {
            return Outcome::NotPlain;
        }
        ++p;
    }
    if (hasChildren) {
        if (!addEvent(Event::End, name)) {
            return Outcome::NotPlain;
        }
    } else {
        Event& leaf = out_->events_[start];
        leaf.kind = Event::Leaf;
        leaf.text = text;
    }
    at = p;
    return Outcome::Complete;
}

void PlainElements::clear() {
    events_.clear();
    attributes_.clear();
    elements_.clear();
}

void PlainElements::tell(std::size_t index, std::string_view space, XmlHandler& handler) const {
    const std::size_t first = elements_[index].firstEvent;
    const std::size_t end =
        index + 1 < elements_.size() ? elements_[index + 1].firstEvent : events_.size();
    std::size_t i = first;
    try {
        tellEvents(i, end, space, handler);
    } catch (const ContentError&) {
        // The texts point into the scanned bytes: the line ends between them place the event.
        const char* from = events_[first].name.data();
        const char* to = events_[i].name.data();
        lineEndsIntoFailedElement_ = static_cast<std::size_t>(std::count(from, to, '\n'));
        throw;
    }
}

void PlainElements::tellEvents(std::size_t& i, std::size_t end, std::string_view space,
                               XmlHandler& handler) const {
    for (; i < end; ++i) {
        const Event& event = events_[i];
        const XmlName name{space, event.name};
        const std::span attributes(attributes_.data() + event.firstAttribute, event.attributeCount);
        switch (event.kind) {
            case Event::Start:
                handler.startElement(name, attributes);
                break;
            case Event::Leaf:
                handler.leafElement(name, attributes, event.text);
                break;
            case Event::End:
                handler.endElement(name);
                break;
        }
    }
}

PlainRunScanner::Result PlainRunScanner::scan(std::string_view text, bool endOfInput,
                                              PlainElements& out) {
    out_ = &out;
    Result result;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    lineEnds_ = 0;
    for (;;) {
        at = skipBlanks(at, end);
        result.consumed = static_cast<std::size_t>(at - begin);
        result.lineEnds = lineEnds_;
        if (at == end) {
            result.needsMoreInput = !endOfInput;
            return result;
        }
        if (*at != '<') {
            return result;
        }
        elementEvents_ = out.events_.size();
        elementAttributes_ = out.attributes_.size();
        const char* elementEnd = at;
        const std::size_t available = static_cast<std::size_t>(end - at);
        const char* limit = available > kMaxElementBytes ? at + kMaxElementBytes : end;
        const Outcome outcome = parseElement(elementEnd, limit, 0);
        if (outcome != Outcome::Complete) {
            // Nothing of an element that is not whole stays.
            out.events_.resize(elementEvents_);
            out.attributes_.resize(elementAttributes_);
            result.needsMoreInput = outcome == Outcome::Incomplete && !endOfInput && limit == end;
            return result;
        }
        out.elements_.push_back({elementEvents_, result.lineEnds});
        at = elementEnd;
    }
}

}  // namespace corvane::import
