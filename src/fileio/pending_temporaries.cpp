#include "fileio/pending_temporaries.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>

namespace corvane {

namespace {

// Fixed storage, so that a signal handler never reads memory another thread frees. A slot is
// free, being filled, or holding a path the handler may remove.
enum SlotState : int { kFree, kFilling, kReady };

struct Slot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};

// More than the writes one process keeps open at once; a write that finds no slot goes on
// unregistered and only loses the clean-up on a signal.
std::array<Slot, 64> slots;

}  // namespace

void registerPendingTemporary(const char* path) noexcept {
    if (std::strlen(path) >= PATH_MAX) {
        return;
    }
    for (Slot& slot : slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kFilling)) {
            std::strcpy(slot.path, path);
            slot.state.store(kReady);
            return;
        }
    }
}

void unregisterPendingTemporary(const char* path) noexcept {
    for (Slot& slot : slots) {
        if (slot.state.load() == kReady && std::strcmp(slot.path, path) == 0) {
            slot.state.store(kFree);
            return;
        }
    }
}

void removePendingTemporaries() noexcept {
    for (Slot& slot : slots) {
        if (slot.state.load() == kReady) {
            ::unlink(slot.path);
        }
    }
}

namespace {

void removeAndEnd(int signalNumber) {
    removePendingTemporaries();
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

}  // namespace

void removeTemporariesOnTermination() {
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace corvane
