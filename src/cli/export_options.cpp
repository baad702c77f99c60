/*
 * Reads a whole-number option by taking its text through takeOptionValue and requiring that
 * from_chars consume all of it.
 */
#include "export_options.h"

#include <charconv>
#include <string>

#include "filter_option.h"

namespace corvane::cli {

std::int32_t takeIntegerOption(Arguments& args, std::string_view name, std::int32_t fallback) {
    const std::optional<std::string> text = takeOptionValue(args, name);
    if (!text) {
        return fallback;
    }
    std::int32_t value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // "5x" stops at 'x' and a value past 32 bits reports out of range; both throw.
    if (error != std::errc() || stop != end) {
        throw UsageError(std::string(name) + " takes a whole number, not '" + *text + "'");
    }
    return value;
}

}  // namespace corvane::cli
