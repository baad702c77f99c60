#pragma once

#include <string>
#include <string_view>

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

}  // namespace corvane::test
