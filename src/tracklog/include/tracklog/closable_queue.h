#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace corvane {

// Items handed from one thread to a worker thread, taken in the order they came. The worker
// takes them until the queue is closed and empty, or stops at once when it is abandoned.
template <typename Item>
class ClosableQueue {
public:
    void push(Item item) {
        {
            std::lock_guard lock(mutex_);
            items_.push_back(std::move(item));
        }
        changed_.notify_all();
    }
    // No more items come: the worker takes those left, then none.
    void close() { setFlag(closed_); }
    // The worker takes no more, however many are left: its owner goes.
    void abandon() { setFlag(abandoned_); }
    // The next item, waiting for one; none once the queue is closed and empty, or abandoned.
    std::optional<Item> pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return abandoned_ || closed_ || !items_.empty(); });
        if (abandoned_ || items_.empty()) {
            return std::nullopt;
        }
        std::optional<Item> item(std::move(items_.front()));
        items_.pop_front();
        return item;
    }

private:
    void setFlag(bool& flag) {
        {
            std::lock_guard lock(mutex_);
            flag = true;
        }
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Item> items_;
    bool closed_ = false;
    bool abandoned_ = false;
};

}  // namespace corvane
