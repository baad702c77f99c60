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

// Five fixes of an afternoon, the fourth holding a photo of another folder: a photo taken at
// 13:45:10 belongs to the second, one taken before 13:52:00 to the third.
inline constexpr const char* kAfternoonLog =
    "2008/05/12 13:40:00,113.1,E,22.1,N,0,0,1,1,,,\n"
    "2008/05/12 13:45:10,113.9034,E,22.5431,N,0,0,1,1,,,\n"
    "2008/05/12 13:52:00,113.3,E,22.3,N,0,0,1,1,,,\n"
    "2008/05/12 14:05:00,113.4,E,22.4,N,0,0,1,1,/elsewhere,other.jpg,\n"
    "2008/05/12 15:15:00,113.5,E,22.5,N,0,0,1,1,,,\n";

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
