/*
 * Passes blocks to a drain on a second thread through two buffers: handOver swaps the filled
 * buffer for the drained one, so the caller fills one while the thread drains the other. The mutex
 * guards the handed flag, the ending flag and the first failure, and changed_ signals each change.
 * At most one block waits at a time, and a drain's exception is rethrown by the next handOver or
 * wait.
 */
#include "export/kmz_block_relay.h"

#include <utility>

namespace corvane {

BlockRelay::BlockRelay(std::size_t blockSize, Drain drain)
    : drain_(std::move(drain)), filling_(blockSize), handed_(blockSize) {
    thread_ = std::thread([this] { drainHandedBlocks(); });
}

BlockRelay::~BlockRelay() {
    {
        std::unique_lock lock(mutex_);
        // Waits for the last handed block to drain before ending, so it is written rather than
        // dropped.
        changed_.wait(lock, [this] { return !blockHanded_; });
        ending_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void BlockRelay::drainHandedBlocks() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return blockHanded_ || ending_; });
        if (!blockHanded_) {
            return;
        }
        // Unlocked while draining, so the caller may fill the other buffer meanwhile.
        lock.unlock();
        std::exception_ptr failure;
        try {
            drain_(std::string_view(handed_.data(), handedSize_), handedPosition_);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        // Only the first failure is kept; it is never cleared, so every later handOver and wait
        // throws it.
        if (!failure_) {
            failure_ = failure;
        }
        blockHanded_ = false;
        changed_.notify_all();
    }
}

void BlockRelay::waitForDrain(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return !blockHanded_; });
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void BlockRelay::handOver(std::size_t size, std::uint64_t position) {
    {
        std::unique_lock lock(mutex_);
        waitForDrain(lock);
        // No bytes are copied: the caller goes on filling the buffer just drained.
        std::swap(filling_, handed_);
        handedSize_ = size;
        handedPosition_ = position;
        blockHanded_ = true;
    }
    changed_.notify_all();
}

void BlockRelay::wait() {
    std::unique_lock lock(mutex_);
    waitForDrain(lock);
}

}  // namespace corvane
