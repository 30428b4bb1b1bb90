#pragma once
// Work spread over threads whose results are taken in order by one thread: what lets the
// loader read audio files on every core, a reader read a large playlist in parts and an export
// have its titles formatted ahead, and still warn, report progress and write exactly as a run
// on one thread does.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "player/threads/thread_start.h"

namespace vantory::player {

// Items 0, 1, 2, ... below a count, worked on by a few threads, each into the slot `item %
// window` of the caller's own results, and taken in that order by the thread that made the
// pool. No more than `window` items are worked on or done beyond the last one taken, so
// their results fit in the slots: the slot of an item is the worker's from the moment the
// item is claimed until the taking thread calls `release` for it.
class in_order_pool {
public:
    // Starts the work on `count` items: `work(0)` runs at once on the calling thread (whatever
    // the work fills in lazily on first use is filled before threads share it), the others on
    // up to `threads` threads, never more than there are other items. Threads the system will
    // not start are done without: with none, `wait_for` works on each item itself. `work` must
    // stay valid while the pool lives.
    in_order_pool(std::size_t count, std::size_t threads, std::size_t window, std::function<void(std::size_t)> work);
    // Stops the threads, at the latest once each has finished the item in hand, and joins them.
    ~in_order_pool();
    in_order_pool(const in_order_pool&) = delete;
    in_order_pool& operator=(const in_order_pool&) = delete;

    // Waits until `item` is done; it must be the item after the last one released (or 0).
    // When no thread started, works on it here. Throws again what `work(item)` threw.
    void wait_for(std::size_t item);
    // Says `item`, waited for, has been taken: its slot may take item + window.
    void release(std::size_t item);
    // The threads that started.
    std::size_t threads() const { return threads_.size(); }

private:
    struct slot {
        std::atomic<bool> done{false};
        std::exception_ptr failure;
    };

    void work_loop();
    void stop();

    const std::size_t count_;
    const std::size_t window_;
    const std::function<void(std::size_t)> work_;
    std::unique_ptr<slot[]> slots_;
    std::atomic<std::size_t> next_{1};      // the next item a thread claims
    std::atomic<std::size_t> released_{0};  // items released so far
    std::atomic<std::size_t> awaited_;      // the item the taking thread sleeps for; count_ when none
    std::atomic<std::size_t> wake_at_;      // the fewest released items a sleeping thread waits for
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;                  // for sleeping and waking only
    std::condition_variable finished_;  // the awaited item is done
    std::condition_variable room_;      // items were released up to `wake_at_`, or the pool stops
    std::vector<worker_thread> threads_;
};

// Calls `work(i)` for every i below `count` on up to `jobs` threads, and `apply(i)` on the
// calling thread for i = 0, 1, 2, ... in that order, each once `work(i)` has returned, with at
// most `window` items (at least 1) in slots as `in_order_pool` says: slot `i % window` is free
// again once `apply(i)` has returned. With `jobs` of 1 or less, or a single item, no thread is
// started: work(i), apply(i), one by one. An exception of `work(i)` is thrown again by the
// calling thread in place of `apply(i)`; one thrown there (or by `apply`) stops the other
// threads before it leaves.
void run_in_order(std::size_t count, std::size_t jobs, std::size_t window,
                  const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& apply);

}  // namespace vantory::player
