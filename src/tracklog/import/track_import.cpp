/*
 * Imports a track log from a file or from bytes in memory and reports failures as
 * TrackImportError. importInput checks the hour offset and cancellation, then takes the chosen
 * format or recognises one from the first 4096 bytes and the name. A NAV log is parsed straight
 * into fixes and counted. Every other format reads through a WatchedByteSource into a
 * PointCollector, and the collector's finish fills the log. Reading a large input other than KML
 * or KMZ lets the collector make its fixes on a second thread.
 */
#include "import/track_import.h"

#include <stdexcept>

#include "byte_source.h"
#include "format_readers.h"
#include "gpsbabel_import.h"
#include "import_error.h"
#include "kmz_reader.h"
#include "point_collector.h"

namespace corvane {

namespace {

using namespace import;

// Recognition never looks past this many bytes, whether they come from a file or from memory.
constexpr std::size_t kHeadBytes = 4096;

std::string placed(const std::filesystem::path& file, const std::string& message) {
    return file.empty() ? message : file.string() + ": " + message;
}

// Both ends are allowed: -12 and 12 pass, 13 throws.
void checkOffset(int hourOffset) {
    if (hourOffset < -12 || hourOffset > 12) {
        throw std::invalid_argument("daylight-saving offset " + std::to_string(hourOffset) +
                                    " is outside -12 to 12 hours");
    }
}

// Where the bytes of the import come from: a file or memory.
struct Input {
    const std::filesystem::path& name;
    // The path and the view are borrowed from the caller's arguments and must outlive the import.
    const std::string_view* bytes;  // null for the file itself
};

std::string headOf(const std::filesystem::path& file) {
    FileByteSource source(file);
    std::string head(kHeadBytes, '\0');
    std::size_t filled = 0;
    // read may return fewer bytes than asked, so it is repeated until the head is full or a read
    // returns 0; a shorter file gives a shorter head.
    while (filled < head.size()) {
        const std::size_t count = source.read(head.data() + filled, head.size() - filled);
        if (count == 0) {
            break;
        }
        filled += count;
    }
    head.resize(filled);
    return head;
}

TrackFormat recognised(std::string_view head, const std::filesystem::path& name) {
    const auto format = recogniseTrackFormat(head, name);
    if (!format) {
        throw TrackImportError(name, 0,
                               "is no track file Corvane reads (GPX, NMEA, KML, KMZ, gpsbabel's "
                               "unicsv CSV or a NAV log); other formats open through gpsbabel");
    }
    return *format;
}

TrackFormat chooseFormat(const Input& input, const ImportOptions& options) {
    if (input.bytes == nullptr) {
        // A file goes through recogniseTrackFile, which also treats a missing NAV log specially.
        return recogniseTrackFile(input.name, options.format);
    }
    if (options.format.format != TrackFormat::Auto) {
        return options.format.format;
    }
    // substr clamps, so input shorter than the head size is tested whole.
    return recognised(input.bytes->substr(0, kHeadBytes), input.name);
}

// Below this, more threads cost more than they save.
constexpr std::uint64_t kScanAheadBytes = 4 << 20;
// Room for a fix is reserved per this many bytes of a large input: a GPX point or an NMEA fix
// takes more, and room no fix fills costs address space only. Denser files grow the room.
constexpr std::uint64_t kBytesPerPointAtLeast = 24;

void readStream(TrackFormat format, ByteSource& source, std::uint64_t size,
                const std::filesystem::path& name, PointCollector& points, ImportedLog& log) {
    // Example: a 96 MiB GPX file is large, and 100663296 / 24 reserves room for 4194304 fixes up
    // front.
    const bool large = size >= kScanAheadBytes;
    // KML and KMZ readers may give a point its time after adding it, which the collector does not
    // allow once fixes are made aside.
    if (large && format != TrackFormat::Kml && format != TrackFormat::Kmz) {
        points.makeFixesAside(static_cast<std::size_t>(size / kBytesPerPointAtLeast));
    }
    switch (format) {
        case TrackFormat::Gpx:
            readGpx(source, name, points, large);
            break;
        case TrackFormat::Kml:
        case TrackFormat::Kmz:
            readKml(source, name, points, log);
            break;
        case TrackFormat::Nmea:
            readNmea(source, name, points, log);
            break;
        case TrackFormat::Unicsv:
            readUnicsv(source, name, points, log);
            break;
        default:
            // Nav and Gpsbabel are handled in importInput before readStream is called.
            throw std::logic_error("no stream reader for this format");
    }
}

ImportedLog navLog(std::vector<TrackPoint> fixes) {
    ImportedLog log;
    log.format = TrackFormat::Nav;
    for (const TrackPoint& fix : fixes) {
        // Positive modes count as track points and mode -1 as landmarks; any other mode is counted
        // as neither.
        log.trackPoints += fix.mode > 0 ? 1 : 0;
        log.landmarks += fix.mode == -1 ? 1 : 0;
        log.fixesWithoutTime += fix.gpsDateTime.isNull() ? 1 : 0;
    }
    log.fixes = std::move(fixes);
    return log;
}

ImportedLog importInput(const Input& input, const ImportOptions& options) {
    checkOffset(options.hourOffset);
    checkCancel(options);
    const TrackFormat format = chooseFormat(input, options);
    // A NAV log bypasses the PointCollector: the parser returns fixes, and navLog only counts
    // them.
    if (format == TrackFormat::Nav) {
        return navLog(input.bytes != nullptr ? parseLogText(*input.bytes)
                                             : readLogFile(input.name));
    }
    ImportedLog log;
    log.format = format;
    PointCollector points(options.hourOffset);
    try {
        if (format == TrackFormat::Gpsbabel) {
            if (input.bytes != nullptr) {
                // gpsbabel is only ever reached through an explicit choice here, since recognition
                // never returns Gpsbabel.
                throw std::invalid_argument("gpsbabel formats are read from files only");
            }
            log.gpsbabelFormat = options.format.gpsbabelFormat;
            readThroughGpsbabel(input.name, options, points);
        } else if (format == TrackFormat::Kmz) {
            KmzDocument document(input.name, input.bytes);
            WatchedByteSource source(document.source(), document.size(), options);
            // The large-input decision uses the size of the document read from the archive, not
            // the size of the archive itself.
            readStream(format, source, document.size(), input.name, points, log);
        } else if (input.bytes != nullptr) {
            MemoryByteSource memory(*input.bytes);
            WatchedByteSource source(memory, input.bytes->size(), options);
            readStream(format, source, input.bytes->size(), input.name, points, log);
        } else {
            FileByteSource file(input.name);
            WatchedByteSource source(file, file.size(), options);
            readStream(format, source, file.size(), input.name, points, log);
        }
    } catch (const ContentError& error) {
        // Readers place their content errors; one that slipped through still names the file.
        throw TrackImportError(input.name, 0, error.what());
    }
    // A cancel between reading and finishing is caught before the fixes are made.
    checkCancel(options);
    points.finish(log);
    return log;
}

}  // namespace

TrackImportError::TrackImportError(const std::filesystem::path& file, std::size_t line,
                                   const std::string& message)
    // With a line, the log reader's own form places the message: "message (FILE, line N)";
    // without one, the message follows the file's name.
    : LogReadError(line == 0 ? placed(file, message) : message, file, line) {}

TrackFormat recogniseTrackFile(const std::filesystem::path& file, const TrackFormatChoice& choice) {
    // An explicit choice is returned without opening or checking the file.
    if (choice.format != TrackFormat::Auto) {
        return choice.format;
    }
    // A missing log is one the extension names: a missing NAV log reads as an empty one.
    if (!std::filesystem::exists(file)) {
        // With an empty head only the extension can decide; a missing file whose extension is not
        // NAV still goes to headOf.
        const auto format = recogniseTrackFormat({}, file);
        if (format == TrackFormat::Nav) {
            return *format;
        }
    }
    return recognised(headOf(file), file);
}

ImportedLog importTrackFile(const std::filesystem::path& file, const ImportOptions& options) {
    return importInput({file, nullptr}, options);
}

ImportedLog importTrackBytes(std::string_view bytes, const std::filesystem::path& name,
                             const ImportOptions& options) {
    // The view's address is taken from this parameter, which lives until importInput returns.
    return importInput({name, &bytes}, options);
}

}  // namespace corvane
