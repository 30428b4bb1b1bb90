// Worker threads: a small stack of their own, joined however their owner goes, and starts that
// fail on purpose.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "player/threads/thread_start.h"

namespace vantory::player {
namespace {

#if defined(__linux__)
TEST(worker_thread, runs_on_a_stack_of_the_worker_size) {
    std::size_t stack = 0;
    {
        worker_thread worker = start_thread([&stack] {
            pthread_attr_t attributes;
            if (pthread_getattr_np(pthread_self(), &attributes) != 0) return;
            (void)pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
        });
    }
    EXPECT_EQ(stack, worker_stack_size);
}
#endif

TEST(worker_thread, is_joined_when_destroyed_moved_over_or_joined) {
    std::atomic<int> finished{0};
    const auto slow = [&finished] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
    };
    { worker_thread destroyed = start_thread(slow); }
    EXPECT_EQ(finished.load(), 1) << "the destructor did not wait";

    worker_thread held = start_thread(slow);
    held = start_thread(slow);  // waits for the first
    EXPECT_GE(finished.load(), 2);
    worker_thread moved(std::move(held));
    EXPECT_FALSE(held.joinable());
    EXPECT_TRUE(moved.joinable());
    moved.join();
    EXPECT_FALSE(moved.joinable());
    EXPECT_EQ(finished.load(), 3);
    moved.join();  // nothing left to join

    // Many at once, in a vector as the pools keep them.
    std::vector<worker_thread> many;
    many.reserve(32);
    for (int index = 0; index < 32; ++index) many.push_back(start_thread([&finished] { ++finished; }));
    many.clear();
    EXPECT_EQ(finished.load(), 35);
}

TEST(worker_thread, a_start_that_fails_throws_and_runs_nothing) {
    std::atomic<int> ran{0};
    fail_thread_starts_after(1);
    worker_thread first = start_thread([&ran] { ++ran; });
    EXPECT_THROW(start_thread([&ran] { ++ran; }), std::system_error);
    fail_thread_starts_after(-1);
    first.join();
    EXPECT_EQ(ran.load(), 1);
}

}  // namespace
}  // namespace vantory::player
