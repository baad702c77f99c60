#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "geotag/geotag_options.h"
#include "geotag/mapping_result.h"
#include "geotag/photo_capture.h"
#include "tracklog/file_name_index.h"
#include "tracklog/log_store.h"

namespace corvane {

// The photo records a plan starts from: the view's own, or none, for a run that clears the view's
// mappings before it writes.
enum class RecordBasis { ViewRecords, ClearedView };

// Matching apart from writing: decides photo after photo where each belongs, as a run would that
// recorded every photo mapped before it, without touching the store (not even its cursor) or any
// file. A mapped photo's result carries the row, the position to write and the sidecar, if any.
class MappingPlanner {
public:
    // The store must outlive the planner and keep its view meanwhile.
    MappingPlanner(const LogStore& store, const GeotagOptions& options, RecordBasis basis);

    // What becomes of the photo: its capture time plus the camera's offset is matched as
    // chooseFixRow matches it, against the records so far. The message gives the reason only.
    PhotoMappingResult decide(const PhotoCapture& capture) const;
    // The photo of a mapped result is recorded at its row, as later photos must see it.
    void commit(const PhotoMappingResult& mapped);

private:
    bool rowHoldsPhoto(std::size_t row) const;
    // The first row of the view that records a photo of this file name, letter case ignored.
    std::optional<std::size_t> firstRowNamed(const std::filesystem::path& photo) const;
    std::optional<std::size_t> viewRowOf(std::uint32_t fix) const;
    PhotoPosition positionFor(const FixChoice& choice, DateTime matchTime) const;

    const LogStore& store_;
    GeotagOptions options_;
    // The view's own records; none for a plan from a cleared view.
    std::optional<FileNameIndex> viewNames_;
    // The records of the photos committed: rows by folded file name, and the other way round.
    std::map<std::string, std::set<std::size_t>> rowsByName_;
    std::unordered_map<std::size_t, std::string> nameByRow_;
    // The sidecars the photos committed write to, and whose they are.
    std::map<std::filesystem::path, std::filesystem::path> sidecarOwners_;
};

// A whole plan: every photo decided in turn, each mapped one committed before the next is decided.
// The results keep the order of captures; with their library messages after their reasons.
std::vector<PhotoMappingResult> planMapping(const LogStore& store,
                                            const std::vector<PhotoCapture>& captures,
                                            const GeotagOptions& options, RecordBasis basis);

// The plan with each mapped photo the user did not check (checked holds a flag per photo of the
// plan) turned NotChosen, so that writePlannedPhotos passes it by.
std::vector<PhotoMappingResult> withChosenPhotos(std::vector<PhotoMappingResult> plan,
                                                 const std::vector<bool>& checked);

// Appends the EXIF library's messages to a result's message, the first few only: a fuzzed block
// can draw hundreds of complaints, and the first few tell what is wrong.
void appendLibraryMessages(std::string& message, const std::vector<std::string>& library);

}  // namespace corvane
