#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli_command.h"
#include "tracklog/log_filter.h"

namespace corvane::cli {

// The --filter SPEC of every command that walks the view:
//   all                      all track fixes
//   poi                      the landmarks
//   kind:M                   the track fixes of kind M
//   journey:M:J              journey J of kind M
//   window:START..END,LO..HI the fixes from START to END ("yyyy/MM/dd HH:mm:ss") whose speed,
//                            rounded half to even, lies from LO to HI; all ends included
// Throws UsageError naming what is wrong.
FilterCriteria parseFilterSpec(std::string_view spec);

// Removes "NAME VALUE" (the last one, when given twice) from args and returns VALUE; none when
// absent. Throws UsageError when NAME ends the line.
std::optional<std::string> takeOptionValue(Arguments& args, std::string_view name);

// Removes "--filter SPEC" from args and parses SPEC; "all" when the option is absent.
FilterCriteria takeFilterOption(Arguments& args);

// The filter specs as "COMMAND --help" explains them, for every command that takes --filter.
std::string_view filterSpecHelp();

}  // namespace corvane::cli
