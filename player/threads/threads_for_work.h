#pragma once
// How many threads a piece of work is worth. Starting a thread costs some tens of microseconds
// (its stack, and the allocator's room for it), so a small input is done by the thread that
// has it, and a larger one gets a thread for every so much of it, never more than asked for.
#include <cstddef>

namespace vantory::player {

// The threads to start for `work` units when each thread should have `per_thread` of them at
// least: work / per_thread, at most `jobs`. 0 or 1 means none: the caller does it all itself.
constexpr std::size_t threads_for_work(std::size_t work, std::size_t per_thread, std::size_t jobs) {
    const std::size_t worth = per_thread > 0 ? work / per_thread : work;
    return worth < jobs ? worth : jobs;
}

}  // namespace vantory::player
