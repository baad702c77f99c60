#pragma once

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

namespace corvane::test {

// Caps the size of files this process may write, for a scope, so that writing a photo fails even
// for a privileged user (who may write read-only files). The signal the kernel sends on excess is
// ignored, leaving the failing write to report "File too large".
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) {
            throw std::runtime_error("cannot read the file size limit");
        }
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved_;
        tight.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &tight) != 0) {
            throw std::runtime_error("cannot set the file size limit");
        }
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

}  // namespace corvane::test
