#include "map/tile_url_template.h"

#include <algorithm>
#include <cctype>

namespace corvane::map {

namespace {

// Longer than any real tile address; keeps a pasted document out of the settings.
constexpr std::size_t kMaxLength = 2048;

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::optional<TileUrlTemplate> TileUrlTemplate::parse(std::string_view text) {
    const std::string_view address = trimmed(text);
    // Sizes are compared first so a longer address that merely starts with kNone is not taken for
    // it.
    if (address.empty() ||
        (address.size() == kNone.size() && startsWithIgnoringCase(address, kNone))) {
        return std::nullopt;
    }
    if (address.size() > kMaxLength) {
        throw TileTemplateError("the tile address is longer than 2048 characters");
    }
    std::size_t hostStart = 0;
    if (startsWithIgnoringCase(address, "https://")) {
        hostStart = 8;
    } else if (startsWithIgnoringCase(address, "http://")) {
        hostStart = 7;
    } else {
        throw TileTemplateError("the tile address must start with http:// or https://");
    }
    if (hostStart >= address.size() || address[hostStart] == '/') {
        throw TileTemplateError("the tile address names no server");
    }
    // Bytes above 0x7f pass, so addresses with non-ASCII text are kept as given.
    const bool printable = std::all_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte != 0x7f;
    });
    if (!printable) {
        throw TileTemplateError("the tile address holds a blank or a control character");
    }
    bool seen[3] = {false, false, false};
    // Every opening brace must begin one of the three placeholders; anything else, e.g. {s}, is
    // reported with its text up to the closing brace.
    for (std::size_t open = address.find('{'); open != std::string_view::npos;
         open = address.find('{', open + 1)) {
        const std::string_view rest = address.substr(open);
        const std::size_t slot = rest.starts_with("{z}")   ? 0
                                 : rest.starts_with("{x}") ? 1
                                 : rest.starts_with("{y}") ? 2
                                                           : 3;
        if (slot == 3) {
            const std::size_t close = rest.find('}');
            throw TileTemplateError(
                "the tile address holds an unknown placeholder " +
                std::string(
                    rest.substr(0, close == std::string_view::npos ? rest.size() : close + 1)));
        }
        seen[slot] = true;
    }
    if (!seen[0] || !seen[1] || !seen[2]) {
        throw TileTemplateError("the tile address needs {z}, {x} and {y}");
    }
    // The trimmed text is what gets stored.
    return TileUrlTemplate(std::string(address));
}

std::string TileUrlTemplate::url(TileId tile) const {
    std::string out;
    out.reserve(text_.size() + 16);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        const std::string_view rest = std::string_view(text_).substr(i);
        if (rest.starts_with("{z}") || rest.starts_with("{x}") || rest.starts_with("{y}")) {
            // rest[1] is the placeholder letter, and i then skips its other two characters; e.g.
            // zoom 3, x 5, y 2 turn ".../{z}/{x}/{y}.png" into ".../3/5/2.png".
            const int value = rest[1] == 'z' ? tile.zoom : rest[1] == 'x' ? tile.x : tile.y;
            out += std::to_string(value);
            i += 2;
        } else {
            out += text_[i];
        }
    }
    return out;
}

}  // namespace corvane::map
