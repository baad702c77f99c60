#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "test_paths.h"

#include "tracklog/date_time.h"
#include "tracklog/log_file_reader.h"
#include "tracklog/log_store.h"
#include "tracklog/value_text.h"

namespace corvane::test {

// A store holding the fixes of log text, as a load would.
inline void assignLog(LogStore& store, std::string_view navText) {
    store.assign(parseLogText(navText));
}

// "2008/05/12 10:00:30" as a date-time.
inline DateTime logTime(std::string_view text) {
    return parseLogDateTime(text).value();
}

// A copy of a photo fixture of tests/data/photos, named as, in folder: tests change copies only.
inline std::filesystem::path copyPhotoFixture(const TempDir& folder, const char* name,
                                              const char* as) {
    std::filesystem::copy_file(dataDir() / "photos" / name, folder / as);
    return folder / as;
}

}  // namespace corvane::test
