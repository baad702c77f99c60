#pragma once

#include <QString>

#include <vector>

#include "import/gpsbabel_formats.h"
#include "import/track_format.h"

namespace corvane::app {

// The filters of the "Open file" dialog and the format each makes a load read: every track file
// Corvane reads (recognised by content), each of its own formats, every file, then each format
// gpsbabel reads, in its listing's order.
class TrackFileFilters {
public:
    explicit TrackFileFilters(const std::vector<GpsbabelFormat>& gpsbabelFormats);

    // "description|patterns|..." as DialogProvider::openFile takes it.
    QString dialogFilter() const;
    int size() const { return static_cast<int>(filters_.size()); }
    // The format the 1-based filter asks for; Auto outside the list.
    TrackFormatChoice format(int filterIndex) const;

private:
    struct Filter {
        QString description;
        QString patterns;
        TrackFormatChoice format;
    };
    std::vector<Filter> filters_;
};

}  // namespace corvane::app
