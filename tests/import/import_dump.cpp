// Prints what the import reads from a file, for tools/check_import_corpus.sh: a first line
// "# format NAME", then one line per fix, "T" for track points and "L" for landmarks, signed
// latitude and longitude, and the time ("yyyy/MM/dd HH:mm:ss", empty for none).
// usage: corvane_import_dump FILE [auto|gpx|...|gpsbabel:FMT]
#include <cstdio>
#include <exception>

#include "import/track_import.h"
#include "tracklog/date_time.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: corvane_import_dump FILE [FORMAT]\n");
        return 2;
    }
    try {
        corvane::ImportOptions options;
        if (argc == 3) {
            options.format = corvane::parseTrackFormatChoice(argv[2]);
        }
        const corvane::ImportedLog log = corvane::importTrackFile(argv[1], options);
        std::printf("# format %s\n", std::string(corvane::trackFormatName(log.format)).c_str());
        for (const corvane::TrackPoint& fix : log.fixes) {
            const std::string time =
                fix.gpsDateTime.isNull() ? "" : corvane::formatLogDateTime(fix.gpsDateTime);
            std::printf("%c,%.9f,%.9f,%s\n", fix.mode == -1 ? 'L' : 'T', fix.signedLatitude(),
                        fix.signedLongitude(), time.c_str());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
