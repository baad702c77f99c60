/*
 * Turns --filter specs into FilterCriteria and takes named option pairs out of argument lists.
 * parseFilterSpec chooses the kind from the text before the first colon; the window form is then
 * split by splitOnce at the comma and at each "..", and every piece goes through parseLogInteger
 * or parseLogDateTime. takeOptionValue removes each occurrence of a name with its value, and
 * takeFilterOption builds on it.
 */
#include "filter_option.h"

#include "tracklog/value_text.h"

namespace corvane::cli {

namespace {

constexpr std::string_view kWindowForm = "window:START..END,LO..HI";

std::int32_t specInteger(std::string_view text, std::string_view spec) {
    const std::optional<std::int32_t> number = parseLogInteger(text);
    if (!number) {
        throw UsageError("--filter " + std::string(spec) + ": \"" + std::string(text) +
                         "\" is not a whole number");
    }
    return *number;
}

DateTime specDateTime(std::string_view text, std::string_view spec) {
    const std::optional<DateTime> time = parseLogDateTime(text);
    if (!time) {
        throw UsageError("--filter " + std::string(spec) + ": \"" + std::string(text) +
                         "\" is not a time of the form yyyy/MM/dd HH:mm:ss");
    }
    return *time;
}

// Splits "A<separator>B" at the first separator; throws when there is none.
std::pair<std::string_view, std::string_view> splitOnce(std::string_view text,
                                                        std::string_view separator,
                                                        std::string_view spec,
                                                        std::string_view form) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) {
        throw UsageError("--filter " + std::string(spec) + ": expected " + std::string(form));
    }
    // Splits at the first separator only, so "a..b..c" gives "a" and "b..c", and the second piece
    // then fails its own parse.
    return {text.substr(0, at), text.substr(at + separator.size())};
}

FilterCriteria parseWindow(std::string_view body, std::string_view spec) {
    // The comma split comes first: "S..E,10..50" gives "S..E" and "10..50", each then split at
    // "..".
    const auto [times, speeds] = splitOnce(body, ",", spec, kWindowForm);
    const auto [start, end] = splitOnce(times, "..", spec, kWindowForm);
    const auto [lower, upper] = splitOnce(speeds, "..", spec, kWindowForm);
    FilterCriteria criteria;
    criteria.mode = kFilterWindow;
    criteria.rangeStart = specDateTime(start, spec);
    criteria.rangeEnd = specDateTime(end, spec);
    criteria.speedLower = specInteger(lower, spec);
    criteria.speedUpper = specInteger(upper, spec);
    return criteria;
}

}  // namespace

FilterCriteria parseFilterSpec(std::string_view spec) {
    FilterCriteria criteria;
    // "all" gives default criteria, the same as takeFilterOption returns when --filter is absent.
    if (spec == "all") {
        return criteria;
    }
    if (spec == "poi") {
        criteria.mode = kFilterLandmarks;
        return criteria;
    }
    // Colons inside window times do not matter, since only the first colon, the one after the
    // kind, is used here.
    const std::size_t colon = spec.find(':');
    const std::string_view kind = spec.substr(0, colon);
    // Without a colon, kind is the whole spec and body is empty; each branch below also requires
    // the colon, so a bare "kind" falls through to the error.
    const std::string_view body = colon == std::string_view::npos ? "" : spec.substr(colon + 1);
    if (kind == "kind" && colon != std::string_view::npos) {
        criteria.mode = kFilterKind;
        criteria.selMode = specInteger(body, spec);
        return criteria;
    }
    if (kind == "journey" && colon != std::string_view::npos) {
        // "journey:2:7" gives body "2:7", split into kind 2 and journey 7.
        const auto [mode, journey] = splitOnce(body, ":", spec, "journey:M:J");
        criteria.mode = kFilterJourney;
        criteria.selMode = specInteger(mode, spec);
        criteria.selJourney = specInteger(journey, spec);
        return criteria;
    }
    if (kind == "window" && colon != std::string_view::npos) {
        return parseWindow(body, spec);
    }
    throw UsageError("--filter " + std::string(spec) +
                     ": expected all, poi, kind:M, journey:M:J or " + std::string(kWindowForm));
}

std::optional<std::string> takeOptionValue(Arguments& args, std::string_view name) {
    std::optional<std::string> value;
    // After an erase the next argument moves into slot i, so i advances only on a mismatch. Each
    // occurrence is removed and the value overwritten, so the last wins: "--filter a x --filter b"
    // returns "b" and leaves just "x".
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] != name) {
            ++i;
            continue;
        }
        // A name standing last throws even when an earlier pair was complete.
        if (i + 1 >= args.size()) {
            throw UsageError(std::string(name) + " needs a value");
        }
        value = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    }
    return value;
}

FilterCriteria takeFilterOption(Arguments& args) {
    const std::optional<std::string> spec = takeOptionValue(args, "--filter");
    return spec ? parseFilterSpec(*spec) : FilterCriteria();
}

std::string_view filterSpecHelp() {
    return "\nfilter specs (every end included):\n"
           "  all                       the track fixes (the default)\n"
           "  poi                       the landmarks\n"
           "  kind:M                    the track fixes of kind M\n"
           "  journey:M:J               journey J of kind M\n"
           "  window:START..END,LO..HI  the fixes from START to END (\"yyyy/MM/dd HH:mm:ss\")\n"
           "                            whose whole speed lies from LO to HI\n";
}

}  // namespace corvane::cli
