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
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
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

TEST(worker_thread, each_join_waits_for_its_own_body_when_threads_run_one_after_another) {
    // A thread whose body ended may take a later start's body: joining the earlier one must
    // not wait for the later, nor return before its own.
    std::atomic<int> finished{0};
    for (int round = 0; round < 20; ++round) {
        worker_thread quick = start_thread([&finished] { ++finished; });
        quick.join();
        EXPECT_EQ(finished.load(), 2 * round + 1);
        std::atomic<bool> release{false};
        worker_thread waiting = start_thread([&finished, &release] {
            while (!release.load()) std::this_thread::yield();
            ++finished;
        });
        worker_thread other = start_thread([&finished] { ++finished; });
        other.join();  // does not wait for `waiting`
        release = true;
        waiting.join();
        EXPECT_EQ(finished.load(), 2 * round + 3);
        finished -= 1;
    }
}

#if defined(__linux__)
TEST(worker_thread, a_body_after_one_with_its_own_file_table_sees_the_files_opened_since) {
    // A thread that took a table of open files of its own never runs a later body, which
    // would not see the files the process opened since.
    for (int round = 0; round < 4; ++round) {
        worker_thread own = start_thread([] { use_own_file_table(); });
        own.join();
    }
    const int descriptor = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    std::vector<worker_thread> later;
    std::atomic<int> seen{0};
    later.reserve(8);
    for (int index = 0; index < 8; ++index) {
        later.push_back(start_thread([descriptor, &seen] {
            struct stat status {};
            if (::fstat(descriptor, &status) == 0) ++seen;
        }));
    }
    later.clear();
    ::close(descriptor);
    EXPECT_EQ(seen.load(), 8);
}
#endif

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
