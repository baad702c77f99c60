#pragma once

#include <filesystem>

#include "point_collector.h"

namespace corvane::import {

// Has gpsbabel read file in its format options.format.gpsbabelFormat and write GPX on a pipe,
// which the GPX reader takes. Throws TrackImportError naming the Debian package when gpsbabel is
// not installed, and with gpsbabel's own words when it fails.
void readThroughGpsbabel(const std::filesystem::path& file, const ImportOptions& options,
                         PointCollector& points);

}  // namespace corvane::import
