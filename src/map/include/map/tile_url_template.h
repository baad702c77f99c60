#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "map/tile_range.h"

namespace corvane::map {

// Why a tile address template cannot be used; what() says it in the user's words.
class TileTemplateError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The address of a tile server's tiles with {z}, {x} and {y} standing for a tile's zoom, column
// and row ("https://tile.openstreetmap.org/{z}/{x}/{y}.png"). Only http and https addresses are
// accepted, so a setting or an option can never make the program read local files or run
// anything: the text only ever becomes a web address.
class TileUrlTemplate {
public:
    // The word that turns tiles off.
    static constexpr std::string_view kNone = "none";

    // None for "none" (any case) or blank text; throws TileTemplateError for anything that is
    // not an http(s) address holding {z}, {x} and {y} and no other placeholder.
    static std::optional<TileUrlTemplate> parse(std::string_view text);

    const std::string& text() const { return text_; }
    std::string url(TileId tile) const;

private:
    explicit TileUrlTemplate(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

}  // namespace corvane::map
