/*
 * Counts the problems an import skipped past, one entry per kind, and turns them, along with a
 * log's totals, into text for the user. Counts take a singular or plural word, and a problem names
 * its first line only when it has one.
 */
#include "import_problems.h"

#include <algorithm>
#include <string>

namespace corvane {

namespace import {

void countProblem(ImportedLog& log, ImportProblemKind kind, std::size_t line) {
    const auto found =
        std::find_if(log.problems.begin(), log.problems.end(),
                     [&](const ImportProblem& problem) { return problem.kind == kind; });
    if (found != log.problems.end()) {
        ++found->count;
        return;
    }
    log.problems.push_back({kind, 1, line});
}

}  // namespace import

namespace {

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    // Only a count of exactly 1 takes the singular; 0 reads "0 rows".
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string describeImportProblem(const ImportProblem& problem) {
    std::string text;
    switch (problem.kind) {
        case ImportProblemKind::BadChecksum:
            text = counted(problem.count, "NMEA sentence", "NMEA sentences") +
                   " with a wrong checksum, skipped";
            break;
        case ImportProblemKind::UnreadableSentence:
            text = counted(problem.count, "line", "lines") +
                   " that did not read as NMEA sentences, skipped";
            break;
        case ImportProblemKind::UnreadableRow:
            text = counted(problem.count, "row", "rows") + " whose values did not read, skipped";
            break;
        case ImportProblemKind::RowWithoutPosition:
            text = counted(problem.count, "row", "rows") + " without a position, skipped";
            break;
    }
    // A firstLine of 0 means the problem isn't tied to one line, so no line is named.
    if (problem.firstLine != 0) {
        text += " (the first at line " + std::to_string(problem.firstLine) + ")";
    }
    return text;
}

std::string describeImport(const ImportedLog& log) {
    // The result reads like "1234 track points in 3 journeys and 5 landmarks read as gpx", or
    // "read as gpsbabel's igc" for a gpsbabel import.
    std::string text = counted(log.trackPoints, "track point", "track points") + " in " +
                       counted(log.journeys, "journey", "journeys") + " and " +
                       counted(log.landmarks, "landmark", "landmarks") + " read as ";
    text += log.format == TrackFormat::Gpsbabel ? "gpsbabel's " + log.gpsbabelFormat
                                                : std::string(trackFormatName(log.format));
    // The line about fixes without a time is added only when there are some, and then one line
    // follows per problem, in the order they were first counted.
    if (log.fixesWithoutTime != 0) {
        text += "\n" + counted(log.fixesWithoutTime, "fix has", "fixes have") + " no time";
    }
    for (const ImportProblem& problem : log.problems) {
        text += "\n" + describeImportProblem(problem);
    }
    return text;
}

}  // namespace corvane
