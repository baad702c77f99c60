#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "device/fix_record.h"
#include "tracklog/date_time.h"
#include "tracklog/track_point.h"

namespace corvane::device {

// The units the log file is written in; the application shows them as they stand.
enum class LogUnits { Metric, Imperial };

// How the logger's records become log lines.
struct LogLineForm {
    // Whole hours added to the logger's UTC times, so the log shows the clock the user lives by.
    int hourOffset = 0;
    LogUnits units = LogUnits::Metric;
};

// Unit index of the parameters dialog: 1 imperial; 0, and -1 for "nothing chosen", metric.
// Throws std::invalid_argument for any other value.
LogUnits logUnitsFromIndex(int unit);
// Accepts the offsets the parameters dialog offers (-12 to 12); throws std::invalid_argument else.
int checkedHourOffset(int hours);

// The logger's epoch, 2000-01-01 00:00:00 UTC, as a log date-time.
DateTime loggerEpoch();

TrackPoint toTrackPoint(const FixRecord& fix, const LogLineForm& form);
// The whole log file: one line per record, each ended by CR LF, as the NAV export writes them.
std::string toLogText(std::span<const FixRecord> fixes, const LogLineForm& form);

}  // namespace corvane::device
