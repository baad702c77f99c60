/*
 * Implements the download command. Option pairs are parsed into DownloadOptions, then a progress
 * callback and a SIGINT handler are installed around the blocking DownloadTo call and removed
 * again before the result is judged. The progress printer reaches the device library only as a
 * void pointer, so it must stay alive while the callback is set; it lives on this function's stack
 * until after the callback is cleared. The command enters the command list through its static
 * CommandRegistration.
 */
#include <charconv>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <stdexcept>

#include "cli_command.h"
#include "device/kavlink.h"

namespace corvane::cli {

namespace {

struct DownloadOptions {
    std::string port;
    std::string folder;
    int unit = 0;
    int hourOffset = 0;
};

int integerOption(const std::string& option, const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must consume the whole text: "12h" stops at 'h' and is rejected, and a number too
    // large for int fails with an error code, so both throw.
    if (error != std::errc() || end != text.data() + text.size()) {
        throw UsageError(option + " takes a whole number, not '" + text + "'");
    }
    return value;
}

DownloadOptions parseOptions(const Arguments& args) {
    DownloadOptions options;
    // Arguments are read strictly in pairs, so every option needs a value; a repeated option
    // overwrites the earlier one, e.g. "--unit 1 --unit 0" leaves 0.
    for (std::size_t k = 0; k < args.size(); k += 2) {
        // An odd count leaves the last option without a value, e.g. the single argument "--port"
        // has size 1 with k at 0.
        if (k + 1 == args.size()) {
            throw UsageError("missing value after " + args[k]);
        }
        const std::string& value = args[k + 1];
        if (args[k] == "--port") {
            options.port = value;
        } else if (args[k] == "--dst") {
            options.folder = value;
        } else if (args[k] == "--unit") {
            options.unit = integerOption(args[k], value);
        } else if (args[k] == "--offset") {
            options.hourOffset = integerOption(args[k], value);
        } else {
            throw UsageError("unknown option " + args[k]);
        }
    }
    return options;
}

// Prints a line each time another tenth of the memory has arrived.
struct ProgressPrinter {
    std::ostream& out;
    long long lastTenth = -1;

    static void report(void* context, long long received, long long held) {
        auto& printer = *static_cast<ProgressPrinter*>(context);
        // With received no greater than held, tenth runs from 0 to 10; an empty or unknown memory
        // (held 0) reports 10. For 350 of 1000 the tenth is 3, and a line appears only when it
        // moves from 2 to 3; the first call always prints since lastTenth starts at -1.
        const long long tenth = held > 0 ? received * 10 / held : 10;
        if (tenth != printer.lastTenth) {
            printer.lastTenth = tenth;
            printer.out << "received " << received << " of " << held << " fixes" << std::endl;
        }
    }
};

// Runs as the signal handler, so it only asks the library to cancel and does nothing else.
void cancelOnInterrupt(int) {
    KavCancel();
}

// Reads the logger's memory into gps_log.nav of the destination folder.
int runDownload(const Arguments& args, std::ostream& out) {
    const DownloadOptions options = parseOptions(args);
    ProgressPrinter printer{out};
    KavSetProgressCallback(&ProgressPrinter::report, &printer);
    // The previous handler is kept so Ctrl-C behaves as before once the command has returned.
    const auto previousHandler = std::signal(SIGINT, cancelOnInterrupt);
    const int result =
        DownloadTo(options.port.c_str(), options.hourOffset, options.unit, options.folder.c_str());
    std::signal(SIGINT, previousHandler);
    // Cleared so the library holds no pointer to the printer once this function leaves.
    KavSetProgressCallback(nullptr, nullptr);
    // Results 0 and 1 are failures described by KavLastError; above that the fix count is the
    // result less two, so 102 prints 100 fixes.
    if (result <= 1) {
        throw std::runtime_error(KavLastError());
    }
    // Only used for the message: an empty --dst is shown as the working directory.
    const std::filesystem::path folder = options.folder.empty()
                                             ? std::filesystem::current_path()
                                             : std::filesystem::path(options.folder);
    out << "wrote " << (folder / "gps_log.nav").string() << ": " << result - 2 << " fixes\n";
    return 0;
}

const CommandRegistration registration(
    {"download", "download [--port P] [--dst FOLDER] [--unit 0|1] [--offset HOURS]", runDownload,
     "Reads the logger's memory into gps_log.nav of FOLDER, printing a progress line per tenth.\n"
     "The file is replaced only once the whole memory arrived intact: Ctrl-C cancels and keeps\n"
     "the previous file. On failure prints the reason and exits 1.\n\n"
     "options:\n"
     "  --port P         the serial port, ttyUSB0 or a full path (default: try every port the\n"
     "                   system lists)\n"
     "  --dst FOLDER     where gps_log.nav goes (default: the working directory)\n"
     "  --unit 0|1       0 metres and km/h (default), 1 feet and mph\n"
     "  --offset HOURS   whole hours, -12 to 12, added to the logger's UTC times (default 0)\n"});

}  // namespace

}  // namespace corvane::cli
