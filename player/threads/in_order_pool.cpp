#include "player/threads/in_order_pool.h"

#include <new>
#include <system_error>
#include <utility>

namespace vantory::player {

// Items are claimed with one atomic counter and results published with one flag per slot, so
// that a thread takes the lock only to sleep or to wake a sleeper: a lock taken and a waiting
// thread woken for every item is what kept the threads busy waiting for each other. A thread
// that finds no room sleeps until half the window is free again, so that while the taking
// thread is the slower side it wakes the others once in half a window, not once an item. A
// pair of values written and then read by both sides, in sequentially consistent order, makes
// sure one of the two sees the other (no wake-up is lost).

in_order_pool::in_order_pool(std::size_t count, std::size_t threads, std::size_t window,
                             std::function<void(std::size_t)> work)
    : count_(count),
      window_(window > 0 ? window : 1),
      work_(std::move(work)),
      slots_(std::make_unique<slot[]>(window_)),
      awaited_(count),
      wake_at_(SIZE_MAX) {
    if (count_ == 0) return;
    try {
        work_(0);
    } catch (...) {
        slots_[0].failure = std::current_exception();
    }
    slots_[0].done.store(true, std::memory_order_relaxed);
    const std::size_t wanted = threads < count_ - 1 ? threads : count_ - 1;
    // Room first: a thread that runs is never lost to a failed allocation, which would end the
    // process.
    threads_.reserve(wanted);
    while (threads_.size() < wanted) {
        try {
            threads_.push_back(start_thread([this] { work_loop(); }));
        } catch (const std::system_error&) {
            break;  // the system starts no more threads: those that started do the work
        } catch (const std::bad_alloc&) {
            break;  // the thread's own state could not be made: it did not start
        }
    }
}

in_order_pool::~in_order_pool() {
    stop();
    for (worker_thread& thread : threads_) thread.join();
}

void in_order_pool::work_loop() {
    for (;;) {
        const std::size_t item = next_.fetch_add(1, std::memory_order_relaxed);
        if (item >= count_) return;
        slot& into = slots_[item % window_];
        if (item >= released_.load(std::memory_order_seq_cst) + window_) {
            // Room for this item, and as many after it as half the window: never more than the
            // item itself needs when the window is one.
            const std::size_t wanted = item + 1 - (window_ + 1) / 2;
            std::unique_lock<std::mutex> lock(mutex_);
            while (!stopped_.load(std::memory_order_relaxed) && released_.load(std::memory_order_seq_cst) < wanted) {
                if (wake_at_.load(std::memory_order_relaxed) > wanted) wake_at_.store(wanted, std::memory_order_seq_cst);
                if (released_.load(std::memory_order_seq_cst) >= wanted) break;
                room_.wait(lock);
            }
        }
        if (stopped_.load(std::memory_order_relaxed)) return;
        try {
            work_(item);
        } catch (...) {
            into.failure = std::current_exception();
        }
        into.done.store(true, std::memory_order_seq_cst);
        if (awaited_.load(std::memory_order_seq_cst) == item) {
            { const std::lock_guard<std::mutex> lock(mutex_); }
            finished_.notify_one();
        }
    }
}

void in_order_pool::wait_for(std::size_t item) {
    slot& from = slots_[item % window_];
    if (threads_.empty()) {
        if (item > 0) {
            work_(item);  // not a thread could be had: the calling thread does it all
            return;
        }
    } else if (!from.done.load(std::memory_order_acquire)) {
        std::unique_lock<std::mutex> lock(mutex_);
        awaited_.store(item, std::memory_order_seq_cst);
        finished_.wait(lock, [&] { return from.done.load(std::memory_order_seq_cst); });
        awaited_.store(count_, std::memory_order_relaxed);
    }
    if (from.failure) std::rethrow_exception(std::exchange(from.failure, nullptr));
}

void in_order_pool::release(std::size_t item) {
    slot& freed = slots_[item % window_];
    freed.done.store(false, std::memory_order_relaxed);
    released_.store(item + 1, std::memory_order_seq_cst);
    if (item + 1 < wake_at_.load(std::memory_order_seq_cst)) return;
    {
        // Every sleeper wakes; those still without room wait again, and say again for what.
        const std::lock_guard<std::mutex> lock(mutex_);
        wake_at_.store(SIZE_MAX, std::memory_order_relaxed);
    }
    room_.notify_all();
}

void in_order_pool::stop() {
    stopped_.store(true, std::memory_order_relaxed);
    { const std::lock_guard<std::mutex> lock(mutex_); }
    room_.notify_all();
}

void run_in_order(std::size_t count, std::size_t jobs, std::size_t window,
                  const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& apply) {
    if (jobs <= 1 || count <= 1) {
        for (std::size_t item = 0; item < count; ++item) {
            work(item);
            apply(item);
        }
        return;
    }
    in_order_pool pool(count, jobs, window, work);
    for (std::size_t item = 0; item < count; ++item) {
        pool.wait_for(item);
        apply(item);
        pool.release(item);
    }
}

}  // namespace vantory::player
