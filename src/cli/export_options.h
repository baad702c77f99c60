#pragma once

#include <cstdint>
#include <string_view>

#include "cli_command.h"

namespace corvane::cli {

// Removes "NAME N" from args and returns N, a whole number; fallback when the option is absent.
// Throws UsageError when N is not a 32-bit whole number.
std::int32_t takeIntegerOption(Arguments& args, std::string_view name, std::int32_t fallback);

}  // namespace corvane::cli
