/*
 * Tests ClosableQueue. A worker drains the queue with pop until it returns nothing. Close still
 * hands out the items already queued, while abandon drops them.
 */
#include "tracklog/closable_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace corvane {
namespace {

// What a worker takes from the queue until it gets none.
std::vector<std::string> taken(ClosableQueue<std::string>& queue) {
    std::vector<std::string> items;
    // An empty optional from pop is the only thing that ends the loop.
    while (std::optional<std::string> item = queue.pop()) {
        items.push_back(*item);
    }
    return items;
}

TEST(ClosableQueueTest, AWorkerTakesEveryItemInOrderUntilTheQueueIsClosed) {
    ClosableQueue<std::string> queue;
    std::vector<std::string> items;
    // The worker starts before any push, so it pops while the main thread is still pushing, and
    // order must survive that.
    std::thread worker([&] { items = taken(queue); });
    for (int i = 0; i < 1000; ++i) {
        queue.push(std::to_string(i));
    }
    // Closing is what lets the worker's loop end once all 1000 items are taken, so join can
    // return.
    queue.close();
    worker.join();
    ASSERT_EQ(items.size(), 1000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(items[static_cast<std::size_t>(i)], std::to_string(i));
    }
}

// The two queues differ only in close versus abandon, so the results show that abandon discards
// "a" while close keeps both items.
TEST(ClosableQueueTest, ItemsLeftWhenClosedAreStillTakenButNoneWhenAbandoned) {
    ClosableQueue<std::string> closed;
    closed.push("a");
    closed.push("b");
    closed.close();
    EXPECT_EQ(taken(closed), (std::vector<std::string>{"a", "b"}));

    ClosableQueue<std::string> abandoned;
    abandoned.push("a");
    abandoned.abandon();
    EXPECT_EQ(taken(abandoned), std::vector<std::string>{});
}

}  // namespace
}  // namespace corvane
