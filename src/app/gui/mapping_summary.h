#pragma once

#include <QString>

#include <cstddef>

#include "geotag/mapping_run.h"

namespace corvane::app {

// What a mapping run did, for the notice after it: the counts of photos mapped, skipped and
// failed, then one line per photo (the fix it went to, or why not), failures and skips first, the
// list cut short after maxLines photos so the notice stays readable.
QString mappingSummary(const PhotoMappingRun& run, std::size_t photosListed,
                       std::size_t maxLines = 15);

}  // namespace corvane::app
