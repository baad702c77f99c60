/*
 * Parses the simulator's command line into SimOptions, starting from the struct's defaults. Every
 * option except --no-pacing takes the next argument as its value, and a repeated option keeps its
 * last value. Each error is std::invalid_argument, which main prints with the usage text.
 */
#include "sim_options.h"

#include <charconv>
#include <stdexcept>

#include "device/fix_record.h"
#include "device/frame.h"

namespace corvane::device::sim {

namespace {

// from_chars must consume the whole text. "12x", an empty text, a leading space or '+', and an
// out-of-range value are all rejected.
template <typename T>
T number(const std::string& option, std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        throw std::invalid_argument(option + " takes a number, not '" + std::string(text) + "'");
    }
    return value;
}

}  // namespace

SimOptions parseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& option = args[k];
        // This option takes no value, so it is handled before the value check.
        if (option == "--no-pacing") {
            options.baudRate = 0;
            continue;
        }
        // A final argument without a value gets this message whether or not the option is known.
        if (k + 1 == args.size()) {
            throw std::invalid_argument("unknown option or missing value: " + option);
        }
        // The value is consumed before the option is matched, so an unknown option also swallows
        // the argument after it.
        const std::string& value = args[++k];
        if (option == "--nav") {
            options.navFile = value;
        } else if (option == "--fixes") {
            options.track.fixCount = number<std::size_t>(option, value);
        } else if (option == "--seed") {
            options.track.seed = number<std::uint32_t>(option, value);
        } else if (option == "--origin") {
            // The text is split at the first comma. "22.5,113.9" parses, but "22.5,113,9" fails
            // because "113,9" is not a number.
            const std::size_t comma = value.find(',');
            if (comma == std::string::npos) {
                throw std::invalid_argument("--origin takes LAT,LON");
            }
            options.track.originLatitude = number<double>(option, value.substr(0, comma));
            options.track.originLongitude = number<double>(option, value.substr(comma + 1));
        } else if (option == "--baud") {
            options.baudRate = number<int>(option, value);
        } else if (option == "--chunk-fixes") {
            options.device.fixesPerChunk = number<std::uint16_t>(option, value);
            // The most records that fit in a payload once 6 of its bytes are set aside.
            constexpr std::size_t kMostPerChunk = (kMaxPayloadSize - 6) / kFixRecordSize;
            if (options.device.fixesPerChunk == 0 || options.device.fixesPerChunk > kMostPerChunk) {
                throw std::invalid_argument("--chunk-fixes takes 1 to " +
                                            std::to_string(kMostPerChunk));
            }
        } else if (option == "--stall-ms") {
            options.device.stall = std::chrono::milliseconds(number<int>(option, value));
        } else if (option == "--model") {
            options.device.model = value;
        } else if (option == "--firmware") {
            options.device.firmware = value;
        } else if (option == "--fault") {
            options.faults.add(value);
        } else {
            throw std::invalid_argument("unknown option " + option);
        }
    }
    // This is checked after the loop, so only the final rate counts. A rate of 0, from --baud 0 or
    // --no-pacing, passes and means no pacing.
    if (options.baudRate < 0) {
        throw std::invalid_argument("--baud takes a positive rate");
    }
    return options;
}

}  // namespace corvane::device::sim
