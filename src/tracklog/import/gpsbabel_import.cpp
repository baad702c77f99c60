/*
 * Runs gpsbabel as a child process for two jobs: converting a file in a named gpsbabel format into
 * GPX, which streams through the pipe straight into the GPX reader, and listing the formats
 * gpsbabel can read. Both start the child inside a std::optional, so that a start failure can
 * become a TrackImportError before any reading begins. Both then read its standard output and
 * afterwards wait for it. A nonzero exit code outranks any reading error, because broken output is
 * the usual result of gpsbabel failing.
 */
#include "gpsbabel_import.h"

#include <cerrno>
#include <system_error>

#include "child_process.h"
#include "format_readers.h"
#include "import/gpsbabel_formats.h"
#include "value_parsing.h"

namespace corvane {

namespace import {

namespace {

// The child: ours plus UTC, so that formats holding local times read as UTC, as our own readers
// take times without a zone.
const std::vector<std::string> kChildEnvironment = {"TZ=UTC"};

// The ChildProcess constructor reports a missing program as a std::system_error with code ENOENT;
// only that case gets the install hint, and any other code gets the system's message for it.
[[noreturn]] void failToStart(const std::filesystem::path& file, const std::string& program,
                              const std::system_error& error) {
    if (error.code().value() == ENOENT) {
        throw TrackImportError(file, 0,
                               "gpsbabel is not installed: install the Debian package gpsbabel "
                               "(sudo apt install gpsbabel) to read other formats");
    }
    throw TrackImportError(file, 0, "cannot run " + program + ": " + error.code().message());
}

// Empty or blank standard error gives a fixed phrase, so that a message never ends in a bare
// colon.
std::string errorWords(const ChildProcess& child) {
    const std::string_view text = trimmed(child.errorText());
    return text.empty() ? std::string("it gave no reason") : std::string(text);
}

// gpsbabel's output, read as it comes.
class OutputSource : public ByteSource {
public:
    // Holds references only, so the child and the options must outlive it. Each read hands on
    // options.cancel, which makes readOutput throw ImportCancelled once the flag is set.
    OutputSource(ChildProcess& child, const ImportOptions& options)
        : child_(child), options_(options) {}
    std::size_t read(char* into, std::size_t capacity) override {
        return child_.readOutput(into, capacity, options_.cancel);
    }

private:
    ChildProcess& child_;
    const ImportOptions& options_;
};

}  // namespace

void readThroughGpsbabel(const std::filesystem::path& file, const ImportOptions& options,
                         PointCollector& points) {
    const std::string& format = options.format.gpsbabelFormat;
    // The name becomes a command-line argument, so it is checked before use: a plain name cannot
    // carry an option or stand for another argument.
    if (!isPlainGpsbabelFormatName(format)) {
        throw TrackImportError(file, 0, "\"" + format + "\" is no gpsbabel format name");
    }
    // An absolute path never reads as an option or as "-" (standard input).
    const std::string path = std::filesystem::absolute(file).string();
    // The optional lets the child be built inside the try and still be used after it; if an
    // exception leaves this function while gpsbabel runs, the destructor kills it and waits.
    std::optional<ChildProcess> child;
    try {
        // -w, -r and -t ask for waypoints, routes and tracks; -F - makes gpsbabel write its GPX to
        // standard output.
        child.emplace(std::vector<std::string>{options.gpsbabelProgram, "-w", "-r", "-t", "-i",
                                               format, "-f", path, "-o", "gpx", "-F", "-"},
                      kChildEnvironment);
    } catch (const std::system_error& error) {
        failToStart(file, options.gpsbabelProgram, error);
    }
    const auto checkExit = [&] {
        if (child->wait() != 0) {
            throw TrackImportError(
                file, 0, "gpsbabel could not read it as " + format + ": " + errorWords(*child));
        }
    };
    OutputSource output(*child, options);
    WatchedByteSource watched(output, 0, options);
    try {
        // scanAhead is left at false here.
        readGpx(watched, file, points);
    } catch (const TrackImportError&) {
        // What gpsbabel says comes first: its output broke off because it failed.
        checkExit();
        // Reached only when gpsbabel exited with 0, so the reader's own error is rethrown.
        throw;
    }
    // A clean read still fails when gpsbabel then exits nonzero.
    checkExit();
}

}  // namespace import

// Splits the listing at newlines; the last line counts even without one. Each line is cut into at
// most five tab-separated fields, and the fifth ends at the next tab, with anything after it
// dropped.
std::vector<GpsbabelFormat> parseGpsbabelFormatList(std::string_view listing) {
    std::vector<GpsbabelFormat> formats;
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        std::string_view line = listing.substr(0, end);
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        std::string_view fields[5];
        std::size_t count = 0;
        while (count < 5) {
            const std::size_t tab = line.find('\t');
            fields[count++] = line.substr(0, tab);
            if (tab == std::string_view::npos) {
                break;
            }
            line.remove_prefix(tab + 1);
        }
        // Lines with fewer than five fields, of a kind other than "file", with a capability field
        // shorter than six characters or with a name unfit for -i are skipped.
        if (count < 5 || fields[0] != "file" || fields[1].size() < 6 ||
            !isPlainGpsbabelFormatName(fields[2])) {
            continue;
        }
        const std::string_view capabilities = fields[1];
        // Capability letters 0, 2 and 4 are the read flags: "rwrw--" reads waypoints and tracks
        // but not routes.
        GpsbabelFormat format{
            std::string(fields[2]), std::string(fields[3]), std::string(import::trimmed(fields[4])),
            capabilities[0] == 'r', capabilities[2] == 'r', capabilities[4] == 'r'};
        // Formats that gpsbabel can only write are dropped.
        if (format.readsWaypoints || format.readsTracks || format.readsRoutes) {
            formats.push_back(std::move(format));
        }
    }
    return formats;
}

std::vector<GpsbabelFormat> listGpsbabelFormats(const std::string& program) {
    // The empty path goes into error messages where a file name would otherwise be.
    const std::filesystem::path name;  // the message is about the program, not a file
    std::optional<import::ChildProcess> child;
    try {
        // No variables are added to the child's environment here, unlike an import.
        child.emplace(std::vector<std::string>{program, "-^3"}, std::vector<std::string>{});
    } catch (const std::system_error& error) {
        import::failToStart(name, program, error);
    }
    std::string listing;
    char buffer[1 << 16];
    // Passing nullptr means the read can't be cancelled. The loop stops when readOutput returns 0,
    // at the end of output.
    while (const std::size_t count = child->readOutput(buffer, sizeof buffer, nullptr)) {
        listing.append(buffer, count);
    }
    // wait() comes after all output is read, and it also gathers standard error for errorWords.
    if (child->wait() != 0) {
        throw TrackImportError(
            name, 0, program + " could not list its formats: " + import::errorWords(*child));
    }
    return parseGpsbabelFormatList(listing);
}

}  // namespace corvane
