// Work done on many threads and taken in order gives what one thread gives. Also run under
// ThreadSanitizer (scripts/sanitizers).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "player/threads/in_order_pool.h"
#include "player/threads/thread_start.h"

namespace vantory::player {
namespace {

TEST(in_order_pool, applies_every_item_once_in_order_within_the_window) {
    for (const std::size_t jobs : {1, 2, 7, 16}) {
        for (const std::size_t window : {1, 3, 64}) {
            constexpr std::size_t count = 500;
            std::vector<std::atomic<int>> worked(count);
            std::atomic<std::size_t> applied{0};
            std::atomic<bool> beyond_window{false};
            std::vector<std::size_t> order;
            const auto work = [&](std::size_t item) {
                if (item >= applied.load() + window) beyond_window = true;
                if (item % 13 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                ++worked[item];
            };
            const auto apply = [&](std::size_t item) {
                EXPECT_EQ(worked[item].load(), 1) << item;
                order.push_back(item);
                applied = item + 1;
            };
            run_in_order(count, jobs, window, work, apply);
            ASSERT_EQ(order.size(), count) << jobs << " jobs, window " << window;
            for (std::size_t item = 0; item < count; ++item) EXPECT_EQ(order[item], item);
            EXPECT_FALSE(beyond_window) << jobs << " jobs, window " << window;
        }
    }
}

TEST(in_order_pool, a_failed_item_throws_where_it_would_be_applied) {
    for (const std::size_t jobs : {1, 4}) {
        for (const std::size_t failing : {0, 1, 57}) {
            std::vector<std::size_t> order;
            const auto work = [&](std::size_t item) {
                if (item == failing) throw std::runtime_error("item " + std::to_string(item));
            };
            const auto apply = [&](std::size_t item) { order.push_back(item); };
            try {
                run_in_order(100, jobs, 8, work, apply);
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(error.what(), "item " + std::to_string(failing));
            }
            EXPECT_EQ(order.size(), failing) << jobs << " jobs";
        }
    }
    // One thrown by apply stops the pool too.
    EXPECT_THROW(run_in_order(
                     1000, 4, 16, [](std::size_t) {},
                     [](std::size_t item) {
                         if (item == 10) throw std::logic_error("stop");
                     }),
                 std::logic_error);
}

// Threads the system will not start (no memory or threads left): the calling thread and those
// that did start do every item, in order, as one thread would.
TEST(in_order_pool, threads_that_cannot_be_started_change_nothing) {
    for (const int starts : {0, 1, 3}) {
        std::vector<std::size_t> order;
        std::atomic<int> worked{0};
        fail_thread_starts_after(starts);
        run_in_order(
            300, 8, 16, [&](std::size_t) { ++worked; }, [&](std::size_t item) { order.push_back(item); });
        fail_thread_starts_after(-1);
        ASSERT_EQ(order.size(), 300u) << starts << " threads";
        for (std::size_t item = 0; item < order.size(); ++item) ASSERT_EQ(order[item], item) << starts << " threads";
        EXPECT_EQ(worked.load(), 300) << starts << " threads";
    }
}

// Taken by hand, as formatting ahead takes it: each result is in its slot when waited for,
// and a pool given up midway, its threads asleep for room or at work, stops cleanly.
TEST(in_order_pool, results_waited_for_are_in_their_slots_and_giving_up_is_clean) {
    for (const std::size_t stop_at : {std::size_t(0), std::size_t(3), std::size_t(250), std::size_t(1000)}) {
        constexpr std::size_t window = 4;
        std::vector<std::size_t> slots(window, SIZE_MAX);
        {
            in_order_pool pool(1000, 6, window, [&slots](std::size_t item) {
                if (item % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
                slots[item % window] = item * 3;
            });
            for (std::size_t item = 0; item < stop_at; ++item) {
                pool.wait_for(item);
                ASSERT_EQ(slots[item % window], item * 3) << item;
                pool.release(item);
            }
        }
    }
}

}  // namespace
}  // namespace vantory::player
