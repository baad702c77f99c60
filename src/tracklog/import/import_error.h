#pragma once

#include <stdexcept>
#include <string>

namespace corvane::import {

// Something wrong with a file's content, thrown by the format readers without a place: the
// parts that know the file and the line (the XML and line readers) turn it into a
// TrackImportError naming both.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace corvane::import
