#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

namespace corvane {

// Passes blocks of bytes from the thread that fills them to a thread of its own that drains them,
// two blocks in turn, so that filling one block and draining the other overlap: building a
// document beside deflating it, reading and summing a photo beside writing it.
class BlockRelay {
public:
    // Called on the relay's thread for each block handed over, in order, with the position
    // handed with it.
    using Drain = std::function<void(std::string_view bytes, std::uint64_t position)>;

    BlockRelay(std::size_t blockSize, Drain drain);
    // Waits for the block being drained, then ends the thread.
    ~BlockRelay();
    BlockRelay(const BlockRelay&) = delete;
    BlockRelay& operator=(const BlockRelay&) = delete;

    // The block to fill next: another one after each handOver.
    std::span<char> block() { return filling_; }
    // Hands the first size bytes of the block over, once the thread is done with the one
    // before. Throws what draining a block threw.
    void handOver(std::size_t size, std::uint64_t position = 0);
    // Waits until every block handed over is drained. Throws what draining a block threw.
    void wait();

private:
    void drainHandedBlocks();
    // With the mutex held: waits until the thread is done with the handed block.
    void waitForDrain(std::unique_lock<std::mutex>& lock);

    Drain drain_;
    std::vector<char> filling_;
    std::vector<char> handed_;
    std::size_t handedSize_ = 0;
    std::uint64_t handedPosition_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool blockHanded_ = false;
    bool ending_ = false;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace corvane
