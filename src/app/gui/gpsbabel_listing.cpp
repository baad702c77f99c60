/*
 * Runs the gpsbabel format listing once on a worker thread and hands its result to the open
 * dialog, listing again after a failure.
 */
#include "gpsbabel_listing.h"

#include <QtConcurrent/QtConcurrentRun>

namespace corvane::app {

void GpsbabelListing::start() {
    // A valid future means a listing is running or done, so repeated calls start nothing.
    if (listing_.isValid()) {
        return;
    }
    listing_ =
        QtConcurrent::run([program = program_]() -> std::optional<std::vector<GpsbabelFormat>> {
            try {
                return listGpsbabelFormats(program);
            } catch (const std::exception&) {
                // Without gpsbabel the dialog offers Corvane's own formats.
                return std::nullopt;
            }
        });
}

std::vector<GpsbabelFormat> GpsbabelListing::formats() {
    start();
    // result() blocks until the worker has finished.
    const std::optional<std::vector<GpsbabelFormat>> listed = listing_.result();
    if (!listed) {
        // Clearing the future lets the next call list again.
        listing_ = {};
        return {};
    }
    return *listed;
}

}  // namespace corvane::app
