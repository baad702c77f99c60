#pragma once

#include <QChar>
#include <QString>

#include <cstddef>
#include <vector>

#include "geotag/mapping_run.h"

namespace corvane::app {

// What a mapping run did, for the table shown after it: the counts, and one row per photo handled
// in the order the run took them.
struct MappingSummary {
    struct Row {
        QString photo;    // the full path
        QString outcome;  // "mapped", "no EXIF", "write failed"...
        QString fixTime;  // the fix the outcome is about, "yyyy/MM/dd HH:mm:ss"; empty when none
        QString reason;   // the system's or the EXIF library's words, when there are any
    };

    std::size_t photosListed = 0;
    std::size_t mapped = 0;
    std::size_t skipped = 0;
    // Photos that could not be read, tagged or recorded.
    std::size_t failed = 0;
    bool cancelled = false;
    std::vector<Row> rows;

    // "9 of 9 photographs handled: 5 mapped, 4 skipped, 0 failed.", and a second sentence when
    // the run was cancelled.
    QString headline() const;
    // A title line and the rows at rowIndexes (every row when none are given), one line each,
    // fields parted by separator and quoted where they hold it, a double quote or a line end: CSV
    // with ',', text for a spreadsheet's paste with '\t'.
    QString table(QChar separator, const std::vector<std::size_t>& rowIndexes = {}) const;
};

MappingSummary summariseMapping(const PhotoMappingRun& run, std::size_t photosListed);

}  // namespace corvane::app
