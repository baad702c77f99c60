/*
 * Reads each photo's EXIF once into a PhotoCapture: the capture time when it has one, or the
 * outcome and reason that keep it from being mapped, along with the library's messages from the
 * read. readPhotoCaptures spreads the photos over threads that take the next index from a shared
 * atomic counter, and each thread writes only its own slot. The calling thread reads photos too,
 * and it alone reports progress. It returns nothing when reading was cancelled before every photo
 * was done, and it rethrows on the calling thread an exception that escaped reading a photo.
 */
#include "geotag/photo_capture.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

#include "exiv2_messages.h"
#include "exiv2_setup.h"
#include "geotag/capture_time.h"
#include "geotag/photo_metadata.h"

namespace corvane {

namespace {

// Used when the system reports fewer hardware threads, including 0 when it cannot tell.
constexpr unsigned kLeastWorkers = 2;

// An empty text means the tag is absent; any other text did not parse into a time.
std::string unreadableTimeMessage(const std::string& text) {
    if (text.empty()) {
        return "it has no DateTimeOriginal tag";
    }
    return "its DateTimeOriginal '" + text + "' is not in the form YYYY:MM:DD HH:MM:SS";
}

// Sets the outcome that keeps the photo from being mapped; the reason may stay empty.
void fail(PhotoCapture& capture, PhotoOutcome outcome, std::string reason = {}) {
    capture.failure = outcome;
    capture.reason = std::move(reason);
}

// Each failure returns at once, so the capture holds the first problem found. When no step fails,
// captureTime holds the parsed time.
void readInto(PhotoCapture& capture) {
    PhotoExif exif;
    try {
        exif = readPhotoMetadata(capture.photo);
    } catch (const PhotoNotRegularError&) {
        return fail(capture, PhotoOutcome::NotRegularFile);
    } catch (const std::exception& error) {
        return fail(capture, PhotoOutcome::ReadFailed, error.what());
    }
    if (!exif.hasExif) {
        return fail(capture, PhotoOutcome::NoExif);
    }
    try {
        capture.captureTime = convertExifDateTime(exif.dateTimeOriginal);
    } catch (const InvalidCaptureTimeError& error) {
        // An unset camera clock spoils this photo only, not the run.
        return fail(capture, PhotoOutcome::NoCaptureTime, error.what());
    }
    // A null time that did not throw is also NoCaptureTime, and its reason comes from the raw tag
    // text.
    if (capture.captureTime.isNull()) {
        fail(capture, PhotoOutcome::NoCaptureTime, unreadableTimeMessage(exif.dateTimeOriginal));
    }
}

}  // namespace

PhotoCapture readPhotoCapture(const std::filesystem::path& photo) {
    PhotoCapture capture;
    capture.photo = photo;
    // Catches only the messages given during readInto; take hands them to the capture.
    Exiv2MessageCapture messages(photo.string());
    readInto(capture);
    capture.libraryMessages = messages.take();
    return capture;
}

std::optional<std::vector<PhotoCapture>> readPhotoCaptures(
    const std::vector<std::filesystem::path>& photos, const std::atomic<bool>& active,
    const MappingProgress& progress, unsigned workers) {
    // Before the threads start: readying the library is not safe from two threads at once.
    prepareExiv2();
    const std::size_t total = photos.size();
    // One slot per photo, so results stay in input order whichever thread reads them.
    std::vector<PhotoCapture> captures(total);
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&](const MappingProgress& tell) {
        // next++ hands each index to exactly one thread. A thread stops when the indexes run out
        // or when active turns false.
        for (std::size_t index = next++; index < total && active.load(); index = next++) {
            try {
                captures[index] = readPhotoCapture(photos[index]);
            } catch (...) {
                // Only a lack of memory gets here; it ends the reading.
                const std::lock_guard lock(failureLock);
                failure = std::current_exception();
                // Pushing next to the end makes every other thread stop at its next fetch.
                next = total;
                return;
            }
            // done counts finished photos across all threads. The calling thread alone was given
            // tell, so it alone reports.
            const std::size_t finished = ++done;
            if (tell) {
                tell(finished, total);
            }
        }
    };
    if (workers == 0) {
        workers = std::max(kLeastWorkers, std::thread::hardware_concurrency());
    }
    // The calling thread is one of the workers, so the helpers number one fewer: 8 workers and 3
    // photos give 2 helpers, and no photos give none.
    const std::size_t helpers = std::min<std::size_t>(workers, total) - (total > 0 ? 1 : 0);
    {
        // The jthreads join when this block ends, so all reading is over before failure and done
        // are looked at.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < helpers; ++i) {
            threads.emplace_back([&work] { work(nullptr); });
        }
        work(progress);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    // Fewer photos done than total means active turned false before all were read.
    if (done.load() < total) {
        return std::nullopt;
    }
    if (progress) {
        // A final report of total, since the calling thread may not have finished the last photo
        // itself.
        progress(total, total);
    }
    return captures;
}

}  // namespace corvane
