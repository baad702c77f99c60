#pragma once

#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "tracklog/track_point.h"

namespace corvane {

// Takes the exported fixes one at a time, in view order, and writes them in one format.
class RecordWriter {
public:
    virtual ~RecordWriter() = default;
    // lastRecord is set for the last fix of the view, for formats that close their path there.
    virtual void add(const TrackPoint& fix, bool lastRecord) = 0;
    // Adds records that a writer from the format's openRecords wrote, as if added one by one.
    // Only formats with openRecords take them.
    virtual void addWritten(std::string_view records);
    // Ends the document and flushes the stream.
    virtual void finish() = 0;
};

// What a document may take from the export as a whole.
struct ExportDocument {
    // The file name as the user gave it (KML names its document after it).
    std::string_view name;
    // The view's first fix (GPX names its track after its time).
    const TrackPoint& firstFix;
};

// One format of "Save file", in the order of the save dialog's filter list.
struct FileFormat {
    int index;  // 1-based position in the save dialog's filter list
    std::string_view name;
    std::string_view extension;
    // The last fix of the view is written whatever the thinning says (the path must end there).
    bool keepsLastRecord;
    std::unique_ptr<RecordWriter> (*open)(std::ostream& out, const ExportDocument& document);
    // A writer of records alone, as they stand in the middle of a document, into records, so
    // that parts of a long export can be written side by side; nullptr where a record depends on
    // the ones before.
    std::unique_ptr<RecordWriter> (*openRecords)(std::string& records);
};

// NAV, CSV, GPX, NMEA, KML.
std::span<const FileFormat> fileFormats();
// nullptr for an index outside 1 to 5.
const FileFormat* fileFormatByIndex(int index);
// By name ("nav", "gpx"...), ignoring case; nullptr when none has it.
const FileFormat* fileFormatByName(std::string_view name);
// The names in table order joined by separator: "nav|csv|gpx|nmea|kml" for "|".
std::string fileFormatNames(std::string_view separator);
// The save dialog's filter list: each name, then its pattern ("nav|*.nav|csv|*.csv|..."), so that
// a filter's 1-based position is its format's index.
std::string fileFormatDialogFilter();

}  // namespace corvane
