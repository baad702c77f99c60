#include <csignal>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "cli_command.h"
#include "export/file_export.h"
#include "filter_option.h"
#include "geotag/mapping_run.h"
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
        const fs::path path = fs::absolute(name);
        if (!fs::is_directory(path)) {
            photos.push_back(QString::fromStdString(path.string()));
            continue;
        }
        QStringList files;
        for (const fs::directory_entry& entry : fs::directory_iterator(path)) {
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

bool isFailure(PhotoOutcome outcome) {
    return outcome == PhotoOutcome::ReadFailed || outcome == PhotoOutcome::WriteFailed ||
           outcome == PhotoOutcome::Refused;
}

void printResult(const PhotoMappingResult& result, std::ostream& out) {
    out << result.photo.string() << ": " << photoOutcomeText(result.outcome);
    if (result.row) {
        out << ", fix " << formatLogDateTime(result.fixTime);
    }
    if (!result.message.empty()) {
        out << " (" << result.message << ')';
    }
    // Flushed at once, so that an interrupted run still shows which photos were written.
    out << std::endl;
}

std::atomic<bool>* runningFlag = nullptr;

// Ctrl-C lets the photo in hand finish and maps no further one.
void stopOnInterrupt(int) {
    if (runningFlag != nullptr) {
        runningFlag->store(false);
    }
}

// Maps the photos to FILE's filtered view as the mapping button does (the view's mappings are
// cleared first), prints one line per photo, and optionally saves the view with its mappings.
int runGeotag(const Arguments& arguments, std::ostream& out) {
    Arguments args = arguments;
    const std::optional<std::string> saveNav = takeOptionValue(args, "--save-nav");
    const FilterCriteria filter = takeFilterOption(args);
    if (args.size() < 2) {
        throw UsageError("geotag takes a log file and at least one photo or folder");
    }
    app::TdmKestor::Environment environment;
    environment.workingDirectory = fs::current_path();
    app::TdmKestor module(environment);
    module.LoadNav(QString::fromStdString(args[0]));
    applyFilter(module, filter, PanelStatistics::Skipped);
    if (module.CDSKestor.empty()) {
        throw std::runtime_error("The log view holds no fix to map photos to");
    }
    const QStringList photos = photoList({args.begin() + 1, args.end()});

    module.DeleteAllMapping();
    module.FPhotoMappingActive = true;
    runningFlag = &module.FPhotoMappingActive;
    const auto previousHandler = std::signal(SIGINT, stopOnInterrupt);
    bool failed = false;
    const PhotoMappingRun run =
        module.PhotoGPSMapping(photos, nullptr, [&](const PhotoMappingResult& result) {
            printResult(result, out);
            failed = failed || isFailure(result.outcome);
        });
    std::signal(SIGINT, previousHandler);
    runningFlag = nullptr;

    if (run.cancelled) {
        out << "cancelled after " << run.results.size() << " of " << photos.size() << " photos\n";
    }
    if (saveNav) {
        exportViewToFile(module.CDSKestor, *fileFormatByName("nav"), *saveNav, 1);
    }
    return failed ? 2 : 0;
}

const CommandRegistration registration(
    {"geotag", "geotag FILE PHOTO_OR_FOLDER... [--filter SPEC] [--save-nav OUT]", runGeotag,
     std::string(
         "Maps photos to the fixes of FILE's view as the photo mapping button does: the view's\n"
         "mappings are cleared first, then each photo (a folder gives its files in name order,\n"
         "not its subfolders) is recorded at the fix logged at its EXIF capture time, or else at\n"
         "the first later fix without a photo less than 60 minutes away, and that fix's position\n"
         "is written into the photo's GPS tags (only the EXIF block changes). Prints one line per\n"
         "photo. Ctrl-C stops after the photo in hand. Exits 2 when a photo could not be read,\n"
         "recorded or written.\n\n"
         "options:\n"
         "  --filter SPEC    the fixes photos may map to (default all)\n"
         "  --save-nav OUT   also save the view with its mappings as a NAV file\n") +
         std::string(filterSpecHelp())});

}  // namespace

}  // namespace corvane::cli
