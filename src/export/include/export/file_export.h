#pragma once

#include <filesystem>
#include <string_view>

#include "export/export_formats.h"
#include "tracklog/log_store.h"

namespace corvane {

// fileName with the extension appended, unless its name ends with it already in any case
// (trip gives trip.gpx, Trip.GPX stays Trip.GPX).
std::filesystem::path withExtension(const std::filesystem::path& fileName,
                                    std::string_view extension);

// "Save file": writes the view of store in format to fileName plus the format's extension and
// returns that path. Written are the view's positions 1, N, 2N... (N the record interval, below 1
// counting as 1), every fix whose FILENAME names a photo, and the last fix where the format keeps
// it. The store's cursor and display are left as they were. The file is written in full or not at
// all: on any error an existing file keeps its content, and the error names the file.
std::filesystem::path exportViewToFile(const LogStore& store, const FileFormat& format,
                                       const std::filesystem::path& fileName, int recordInterval);

}  // namespace corvane
