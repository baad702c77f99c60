/*
 * Implements the geotag command. Every known option is taken from a copy of the arguments into
 * module settings, leftover words starting with "--" are refused, then the log is loaded and
 * filtered, the photo names are expanded into an absolute list, existing mappings are cleared and
 * either a preview plan or a writing run follows. Both runs hold an InterruptStopsPhotos for their
 * whole length, which points the file-level runningFlag at the module's FPhotoMappingActive and
 * routes SIGINT to it. Each photo gets one printed line, any failed outcome turns the exit code
 * into 2, and --save-nav writes the view afterwards in either mode.
 */
#include <charconv>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "cli_command.h"
#include "export/file_export.h"
#include "export_options.h"
#include "filter_option.h"
#include "geotag/camera_offset.h"
#include "geotag/mapping_records.h"
#include "geotag/mapping_run.h"
#include "log_file_option.h"
#include "natural_name_order.h"
#include "tdm_kestor.h"

namespace corvane::cli {

namespace {

namespace fs = std::filesystem;

// The photos named on the line: a folder gives its files (not its subfolders) in natural name
// order.
// Paths are made absolute, since the log records each photo's folder in full.
QStringList photoList(const std::vector<std::string>& names) {
    QStringList photos;
    for (const std::string& name : names) {
        // A name that is not a directory, including one that does not exist, is passed on as a
        // photo path unchecked.
        const fs::path path = fs::absolute(name);
        if (!fs::is_directory(path)) {
            photos.push_back(QString::fromStdString(path.string()));
            continue;
        }
        QStringList files;
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
            // Only the folder's top level is read: subfolders are skipped, every other entry is
            // listed.
            if (!entry.is_directory()) {
                files.push_back(QString::fromStdString(entry.path().string()));
            }
        }
        // The photo browser's order, so that both map the same photo to the same fix.
        app::sortByNaturalName(files);
        photos += files;
    }
    return photos;
}

// Only these three outcomes make the exit code 2; any other outcome counts as fine.
bool isFailure(PhotoOutcome outcome) {
    return outcome == PhotoOutcome::ReadFailed || outcome == PhotoOutcome::WriteFailed ||
           outcome == PhotoOutcome::Refused;
}

// Removes NAME from args, wherever it stands; whether it was there.
bool takeFlag(Arguments& args, std::string_view name) {
    // std::erase removes every copy, so a flag given twice is still just true.
    return std::erase(args, name) > 0;
}

std::int64_t takeCameraOffset(Arguments& args) {
    const std::optional<std::string> text = takeOptionValue(args, "--camera-offset");
    if (!text) {
        return 0;
    }
    // Rethrown as UsageError so main prints the usage along with the offset's own message.
    try {
        return parseCameraOffset(*text);
    } catch (const CameraOffsetError& error) {
        throw UsageError(std::string("--camera-offset: ") + error.what());
    }
}

qint32 takeMaxGapMinutes(Arguments& args) {
    // The default is the module's photo window converted from seconds to whole minutes; both ends
    // of the range are allowed.
    const std::int32_t minutes = takeIntegerOption(args, "--max-gap", kPhotoWindowSeconds / 60);
    if (minutes < 0 || minutes > kLargestMaxGapMinutes) {
        throw UsageError("--max-gap takes whole minutes from 0 to " +
                         std::to_string(kLargestMaxGapMinutes));
    }
    return minutes;
}

SidecarName takeSidecarName(Arguments& args) {
    const std::optional<std::string> name = takeOptionValue(args, "--sidecar-name");
    // Absent and "full" both give the name with the photo's extension kept.
    if (!name || *name == "full") {
        return SidecarName::WithExtension;
    }
    if (*name == "base") {
        return SidecarName::BaseName;
    }
    throw UsageError("--sidecar-name takes full or base, not '" + *name + "'");
}

// The fix's time and how far it lies from the photo's (offset) capture time, as the preview
// shows them.
void printMatch(const PhotoMappingResult& result, std::ostream& out) {
    // The time printed is matchTime, shown only when a capture time was read.
    if (!result.captureTime.isNull()) {
        out << ", capture " << formatLogDateTime(result.matchTime);
    }
    // The fix time and gap appear only when a row was chosen.
    if (result.row) {
        out << ", fix " << formatLogDateTime(result.fixTime) << ", gap " << *result.gapSeconds()
            << " s";
    }
    if (result.position) {
        out << ", position " << positionText(*result.position)
            << (result.position->interpolated ? " interpolated" : "");
    }
}

void printResult(const PhotoMappingResult& result, bool preview, std::ostream& out) {
    out << result.photo.string() << ": " << photoOutcomeText(result);
    // The preview prints the whole match; a writing run prints only the fix time.
    if (preview) {
        printMatch(result, out);
    } else if (result.row) {
        out << ", fix " << formatLogDateTime(result.fixTime);
    }
    if (!result.sidecar.empty()) {
        out << ", sidecar " << result.sidecar.string();
    }
    if (!result.message.empty()) {
        out << " (" << result.message << ')';
    }
    // Flushed at once, so that an interrupted run still shows which photos were written.
    out << std::endl;
}

// A signal handler receives only the signal number, so the flag it lowers is reached through this
// file-level pointer; it is null whenever no run is in progress.
std::atomic<bool>* runningFlag = nullptr;

// Ctrl-C lets the photo in hand finish and maps no further one.
void stopOnInterrupt(int) {
    if (runningFlag != nullptr) {
        runningFlag->store(false);
    }
}

// Ctrl-C stops the module's photo work while one lives.
class InterruptStopsPhotos {
public:
    explicit InterruptStopsPhotos(app::TdmKestor& module) {
        // The flag is raised before the handler goes in; the handler only ever lowers it.
        module.FPhotoMappingActive = true;
        runningFlag = &module.FPhotoMappingActive;
        previous_ = std::signal(SIGINT, stopOnInterrupt);
    }
    // The old handler is restored before the pointer is cleared, and the handler checks for null
    // as well.
    ~InterruptStopsPhotos() {
        std::signal(SIGINT, previous_);
        runningFlag = nullptr;
    }
    // Copying is deleted because a second destructor would restore the handler and clear the
    // pointer a second time.
    InterruptStopsPhotos(const InterruptStopsPhotos&) = delete;
    InterruptStopsPhotos& operator=(const InterruptStopsPhotos&) = delete;

private:
    void (*previous_)(int) = nullptr;
};

void printCancelled(std::size_t handled, qsizetype photos, std::ostream& out) {
    out << "cancelled after " << handled << " of " << photos << " photos\n";
}

// Prints what a run would do and writes no photo or sidecar; the view records the mappings it
// would make, for --save-nav.
bool previewRun(app::TdmKestor& module, const QStringList& photos, std::ostream& out) {
    // Held for the whole function, so Ctrl-C during planning reaches the module.
    const InterruptStopsPhotos interrupt(module);
    const std::optional<std::vector<PhotoMappingResult>> plan =
        module.PlanPhotoGPSMapping(photos, nullptr);
    // No plan means planning was stopped; it counts as cancelled after no photos, and returns
    // false, so the exit code stays 0.
    if (!plan) {
        printCancelled(0, photos.size(), out);
        return false;
    }
    bool failed = false;
    for (const PhotoMappingResult& result : *plan) {
        printResult(result, true, out);
        // printResult runs for every photo; failed only gathers whether any of them failed.
        failed = failed || isFailure(result.outcome);
    }
    // The planned mappings go into the view store so --save-nav can save them although no photo
    // was written.
    recordPlannedPhotos(module.CDSKestor, *plan);
    out << "dry run: no photo or sidecar was written\n";
    return failed;
}

bool writingRun(app::TdmKestor& module, const QStringList& photos, std::ostream& out) {
    const InterruptStopsPhotos interrupt(module);
    bool failed = false;
    const PhotoMappingRun run =
        module.PhotoGPSMapping(photos, nullptr, [&](const PhotoMappingResult& result) {
            printResult(result, false, out);
            failed = failed || isFailure(result.outcome);
        });
    if (run.cancelled) {
        // The count printed is the number of results gathered before the stop.
        printCancelled(run.results.size(), photos.size(), out);
    }
    return failed;
}

// Maps the photos to FILE's filtered view as the mapping button does (the view's mappings are
// cleared first), prints one line per photo, and optionally saves the view with its mappings.
int runGeotag(const Arguments& arguments, std::ostream& out) {
    Arguments args = arguments;
    // Named options come out before any positional check, as they may stand anywhere on the line.
    const std::optional<std::string> saveNav = takeOptionValue(args, "--save-nav");
    const FilterCriteria filter = takeFilterOption(args);
    const TrackFormatChoice format = takeFormatOption(args);
    app::TdmKestor::Environment environment;
    environment.workingDirectory = fs::current_path();
    app::TdmKestor module(environment);
    // Each option is removed here, leaving only the log file and the photo names in args.
    module.CameraClockOffset = static_cast<qint32>(takeCameraOffset(args));
    module.PhotoMaxGap = takeMaxGapMinutes(args);
    module.PhotoInterpolation = takeFlag(args, "--interpolate");
    module.PhotoJpegSidecars = takeFlag(args, "--sidecar");
    module.PhotoSidecarName = takeSidecarName(args);
    const bool dryRun = takeFlag(args, "--dry-run");
    // Every known option has been removed by now, so anything still starting with "--" is unknown.
    for (const std::string& argument : args) {
        // A mistyped option taken for a photo would let a run write that was meant to preview.
        if (argument.starts_with("--")) {
            throw UsageError("unknown option " + argument);
        }
    }
    // The log file plus at least one photo or folder.
    if (args.size() < 2) {
        throw UsageError("geotag takes a log file and at least one photo or folder");
    }
    loadLogFile(module, args[0], format);
    module.FilterLog(filter, app::TdmKestor::FilterStatistics::Skipped);
    // An empty view after the filter is an error thrown before any photo is read, exit code 1.
    if (module.CDSKestor.empty()) {
        throw std::runtime_error("The log view holds no fix to map photos to");
    }
    // The photo list is built only after the log has loaded and passed the check, so a bad log
    // fails before any folder is listed.
    const QStringList photos = photoList({args.begin() + 1, args.end()});

    // Mappings the log brought with it are dropped before either run, so the saved view holds only
    // this run's mappings.
    module.DeleteAllMapping();
    const bool failed = dryRun ? previewRun(module, photos, out) : writingRun(module, photos, out);
    if (saveNav) {
        // Saved after either run, with interval 1, to the name given in --save-nav.
        exportViewToFile(module.CDSKestor, *fileFormatByName("nav"), *saveNav, 1);
    }
    // 2 for any failed photo, otherwise 0, a cancelled run included.
    return failed ? 2 : 0;
}

const CommandRegistration registration(
    {"geotag",
     "geotag FILE PHOTO_OR_FOLDER... [--filter SPEC] [--camera-offset OFFSET] [--max-gap MINUTES] "
     "[--interpolate] [--sidecar] [--sidecar-name full|base] [--dry-run] [--save-nav OUT] "
     "[--format FORMAT]",
     runGeotag,
     std::string(
         "Maps photos to the fixes of FILE's view as the photo mapping button does: the view's\n"
         "mappings are cleared first, then each photo (a folder gives its files in name order,\n"
         "not its subfolders) is recorded at the fix logged at its EXIF capture time plus the\n"
         "camera's offset, or else at the first later fix without a photo less than MINUTES\n"
         "(default 60) away, and that fix's position is written into the photo's GPS tags (only\n"
         "the EXIF block of a JPEG changes). RAW and HEIF photos (CR2, CR3, CRW, NEF, NRW, ARW,\n"
         "SRF, SR2, ORF, RW2, RAF, DNG, PEF, SRW, MRW, 3FR, ERF, IIQ, RWL, X3F, HEIC, HEIF, HIF,\n"
         "AVIF, TIF, TIFF) are never written: their capture time is read with exiv2 and the\n"
         "position goes into an XMP sidecar beside them, which keeps whatever else it holds.\n"
         "Prints one line per photo. Ctrl-C stops after the photo in hand. Exits 2 when a photo\n"
         "could not be read, recorded or written.\n\n"
         "options:\n"
         "  --filter SPEC           the fixes photos may map to (default all)\n"
         "  --camera-offset OFFSET  added to every capture time before matching: the logger's\n"
         "                          time less the camera's, as [+|-][DAYSd ]H:MM:SS or\n"
         "                          [+|-]DAYSd (\"-1:02:30\", \"+8:00:00\", \"+1d 02:00:00\")\n"
         "  --max-gap MINUTES       the matching window, 0 to 10080 whole minutes (default 60)\n"
         "  --interpolate           write the position interpolated in time between the fixes\n"
         "                          before and after the capture time when both lie within the\n"
         "                          window (the photo is still recorded at the fix chosen)\n"
         "  --sidecar               JPEGs too get a sidecar instead of being rewritten\n"
         "  --sidecar-name full|base  NAME.EXT.xmp (full, the default) or NAME.xmp (base)\n"
         "  --dry-run               print, for each photo, its outcome, capture time with the\n"
         "                          offset, the fix chosen, the gap in seconds and the position,\n"
         "                          and write no photo or sidecar; --save-nav still saves the\n"
         "                          view with the mappings the run would make\n"
         "  --save-nav OUT          also save the view with its mappings as a NAV file\n"
         "  --format FORMAT         how FILE is read (default auto); the UTC times of other\n"
         "                          formats meet the camera's clock through --camera-offset\n") +
         std::string(filterSpecHelp()) + std::string(formatHelp())});

}  // namespace

}  // namespace corvane::cli
