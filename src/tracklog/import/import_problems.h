#pragma once

#include <cstddef>

#include "import/track_import.h"

namespace corvane::import {

// Counts one more problem of kind in log, remembering the line of the first.
void countProblem(ImportedLog& log, ImportProblemKind kind, std::size_t line);

}  // namespace corvane::import
