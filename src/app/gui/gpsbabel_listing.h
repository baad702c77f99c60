#pragma once

#include <QFuture>

#include <optional>
#include <string>
#include <vector>

#include "import/gpsbabel_formats.h"

namespace corvane::app {

// The formats gpsbabel reads, for the open dialog: listed on a worker ahead of time, so that the
// dialog does not wait for the program to start.
class GpsbabelListing {
public:
    explicit GpsbabelListing(std::string program) : program_(std::move(program)) {}

    // Lists on a worker, unless a listing is under way or done.
    void start();
    // The formats listed, after the listing under way if any; lists anew when the last listing
    // failed (gpsbabel may have been installed since). Empty while gpsbabel is missing or fails.
    std::vector<GpsbabelFormat> formats();

private:
    std::string program_;
    QFuture<std::optional<std::vector<GpsbabelFormat>>> listing_;
};

}  // namespace corvane::app
