#include "player/threads/thread_start.h"

#include <atomic>

namespace vantory::player {

namespace {
std::atomic<int> starts_left{-1};
}  // namespace

void check_thread_start() {
    int left = starts_left.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        if (starts_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return;
    }
}

void fail_thread_starts_after(int count) { starts_left.store(count < 0 ? -1 : count, std::memory_order_relaxed); }

}  // namespace vantory::player
