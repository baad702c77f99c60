/*
 * Implements the C interface on top of the C++ device calls. Process-wide settings (cancel flag,
 * timeout, progress callback) live in globals that each call reads when it starts. Error text and
 * the port list live in thread_local strings, so each thread has its own. Download, DownloadTo and
 * Purge run inside guarded, which clears the error and cancel flag and then maps exceptions to
 * return codes.
 */
#include "device/kavlink.h"

#include <atomic>
#include <climits>
#include <filesystem>
#include <mutex>
#include <string>

#include "device/device_error.h"
#include "device/logger_operations.h"
#include "device/port_list.h"

namespace {

using namespace corvane::device;

std::atomic<bool> cancelRequested{false};
std::atomic<int> timeoutMilliseconds{1000};

std::mutex progressMutex;
KavProgressCallback progressCallback = nullptr;
void* progressContext = nullptr;

// Thread-local so that KavLastError returns the reason for this thread's own call; the returned
// pointer stays valid until this thread changes the string.
thread_local std::string lastError;
thread_local std::string portListText;

LinkOptions currentOptions() {
    LinkOptions options;
    options.timeout = std::chrono::milliseconds(timeoutMilliseconds.load());
    return options;
}

// Callback and context are copied under the lock, so a KavSetProgressCallback made during a
// download affects only later calls.
ProgressCallback currentProgress() {
    const std::lock_guard lock(progressMutex);
    if (progressCallback == nullptr) {
        return {};
    }
    return [callback = progressCallback, context = progressContext](std::uint64_t received,
                                                                    std::uint64_t held) {
        callback(context, static_cast<long long>(received), static_cast<long long>(held));
    };
}

// Runs one library call: no exception crosses the C boundary; its text becomes the last error.
template <typename Operation>
int guarded(Operation operation, int cancelledResult) {
    lastError.clear();
    // Clearing the flag at the start means a KavCancel that arrived before this point has no
    // effect on the call.
    cancelRequested.store(false);
    try {
        return operation();
    } catch (const Cancelled& error) {
        // Cancelled is caught ahead of std::exception, from which it derives through DeviceError,
        // so a cancel returns cancelledResult instead of KAV_FAILED.
        lastError = error.what();
        return cancelledResult;
    } catch (const std::exception& error) {
        lastError = error.what();
    } catch (...) {
        lastError = "unexpected failure in the device library";
    }
    return KAV_FAILED;
}

std::string portName(const char* port) {
    return port == nullptr ? std::string() : std::string(port);
}

}  // namespace

extern "C" {

int Download(const char* port, int daylightSaving, int unit) {
    return DownloadTo(port, daylightSaving, unit, nullptr);
}

int DownloadTo(const char* port, int daylightSaving, int unit, const char* folder) {
    return guarded(
        [&] {
            DownloadRequest request;
            request.port = portName(port);
            request.form.hourOffset = checkedHourOffset(daylightSaving);
            request.form.units = logUnitsFromIndex(unit);
            request.folder = folder == nullptr || *folder == '\0' ? std::filesystem::current_path()
                                                                  : std::filesystem::path(folder);
            request.options = currentOptions();
            request.progress = currentProgress();
            request.cancel = &cancelRequested;
            const std::size_t fixes = downloadLog(request);
            // Adding 2 keeps every success above KAV_FAILED (0) and KAV_CANCELLED (1). Counts
            // above INT_MAX - 2 are capped instead of overflowing the int.
            return fixes > static_cast<std::size_t>(INT_MAX - 2) ? INT_MAX
                                                                 : static_cast<int>(fixes) + 2;
        },
        KAV_CANCELLED);
}

int Purge(const char* port) {
    return guarded(
        [&] {
            eraseLog(portName(port), currentOptions(), &cancelRequested);
            return 1;
        },
        0);
}

void KavSetProgressCallback(KavProgressCallback callback, void* context) {
    const std::lock_guard lock(progressMutex);
    progressCallback = callback;
    progressContext = context;
}

void KavCancel(void) {
    cancelRequested.store(true);
}

void KavSetTimeout(int milliseconds) {
    timeoutMilliseconds.store(milliseconds < 1 ? 1000 : milliseconds);
}

const char* KavLastError(void) {
    return lastError.c_str();
}

const char* KavListPorts(void) {
    portListText.clear();
    try {
        for (const std::string& name : listSerialPorts()) {
            if (!portListText.empty()) {
                portListText.push_back('\n');
            }
            portListText += name;
        }
    } catch (const std::exception&) {
        portListText.clear();
    }
    return portListText.c_str();
}

}  // extern "C"
