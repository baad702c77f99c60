#pragma once

#include <filesystem>

#include "byte_source.h"
#include "point_collector.h"

namespace corvane::import {

// One reader per format, each streaming source into points and problems. They throw
// TrackImportError naming file (and the line where it applies) when the content cannot be read.
// scanAhead: the input is large enough to be worth reading and scanning on a second thread.
void readGpx(ByteSource& source, const std::filesystem::path& file, PointCollector& points,
             bool scanAhead = false);
void readKml(ByteSource& source, const std::filesystem::path& file, PointCollector& points,
             ImportedLog& log);
void readNmea(ByteSource& source, const std::filesystem::path& file, PointCollector& points,
              ImportedLog& log);
void readUnicsv(ByteSource& source, const std::filesystem::path& file, PointCollector& points,
                ImportedLog& log);

}  // namespace corvane::import
