#include <iostream>
#include <stdexcept>

#include "cli_command.h"
#include "export_options.h"
#include "filter_option.h"
#include "log_file_option.h"
#include "tdm_kestor.h"

namespace corvane::cli {

namespace {

// Packs FILE's filtered view with its photos like "Convert to KMZ" and prints the archive's path.
// A photo left out is a warning, not a failure: the archive is written and the exit code is 0,
// while stderr says which fix lost its photo and why, one line each.
int runKmz(const Arguments& arguments, std::ostream& out) {
    Arguments args = arguments;
    const std::int32_t interval = takeIntegerOption(args, "--interval", 1);
    const std::int32_t timeZone = takeIntegerOption(args, "--timezone", 0);
    const FilterCriteria filter = takeFilterOption(args);
    const TrackFormatChoice format = takeFormatOption(args);
    if (args.size() != 2) {
        throw UsageError("kmz takes a log file and an archive name");
    }
    app::TdmKestor::Environment environment;
    environment.workingDirectory = std::filesystem::current_path();
    app::TdmKestor module(environment);
    module.RecordInterval = interval;
    module.TimeZoneDifferent = timeZone;
    loadLogFile(module, args[0], format);
    module.FilterLog(filter, app::TdmKestor::FilterStatistics::Skipped);
    // As the archive dialog does, whose default extension is kmz.
    const std::filesystem::path archive = std::filesystem::absolute(
        app::TdmKestor::KmzArchiveName(QString::fromStdString(args[1])).toStdString());
    // The batch tool opens no settings store, so the settings the window would store stay as
    // they are; only the archive's outcome counts here.
    const auto report =
        module.ExportToKMZ({QString::fromStdString(archive.string()), environment.appTitle});
    if (!report.result.written()) {
        throw std::runtime_error(report.result.error);
    }
    for (const KmzSkippedPhoto& skipped : report.result.skippedPhotos) {
        std::cerr << "corvane-cli: photo left out: " << skipped.describe() << '\n';
    }
    out << archive.string() << '\n';
    return 0;
}

const CommandRegistration registration(
    {"kmz", "kmz FILE OUT.kmz [--interval N] [--timezone Z] [--filter SPEC] [--format FORMAT]",
     runKmz,
     std::string(
         "Packs FILE's view and the photos of its fixes into a KMZ archive as \"Convert to KMZ\"\n"
         "does: the first, every N-th and the last fix and every fix whose photo file name has "
         "more\n"
         "than 3 characters. \".kmz\" is appended when missing; the archive is written through a\n"
         "temporary file. Prints the archive's path. Only regular JPEG files at the folder and\n"
         "name a fix records are packed; every other photo is left out, its placemark kept, with\n"
         "a line \"photo left out: ...\" on stderr giving the reason.\n\n"
         "options:\n"
         "  --interval N    keep every N-th fix of the view (default 1)\n"
         "  --timezone Z    shift the time stamps back by Z hours (default 0)\n"
         "  --filter SPEC   the fixes packed (default all)\n"
         "  --format FORMAT how FILE is read (default auto)\n") +
         std::string(filterSpecHelp()) + std::string(formatHelp())});

}  // namespace

}  // namespace corvane::cli
