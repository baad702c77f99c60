#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// A file format gpsbabel reads, as `gpsbabel -^3` lists it.
struct GpsbabelFormat {
    std::string name;         // what -i takes ("igc", "gdb")
    std::string extension;    // usual file extension without the dot; may be empty
    std::string description;  // "FAI/IGC Flight Recorder Data Format"
    bool readsWaypoints = false;
    bool readsTracks = false;
    bool readsRoutes = false;

    bool operator==(const GpsbabelFormat&) const = default;
};

// The file formats of a `gpsbabel -^3` listing that gpsbabel can read, in listing order: lines of
// tab-separated fields "file", the capabilities ("rwrwrw": read and write of waypoints, tracks
// and routes), name, extension, description. Option lines and other kinds are left out.
std::vector<GpsbabelFormat> parseGpsbabelFormatList(std::string_view listing);

// Runs `program -^3` and parses its listing, for the open dialog's list. Throws TrackImportError
// when the program is not installed (naming the Debian package) or fails.
std::vector<GpsbabelFormat> listGpsbabelFormats(const std::string& program = "gpsbabel");

}  // namespace corvane
