#include "player/threads/in_order_pool.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "player/threads/thread_start.h"

namespace vantory::player {

namespace {

// What the threads share, all of it under `mutex`.
class pool_state {
public:
    pool_state(std::size_t count, std::size_t window) : count_(count), window_(window), done_(window), failures_(window) {}

    // The loop of each thread: claim the next item the window allows, work on it, mark it done.
    void work_loop(const std::function<void(std::size_t)>& work) {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            room_.wait(lock, [&] { return stopped_ || next_ >= count_ || next_ < applied_ + window_; });
            if (stopped_ || next_ >= count_) return;
            const std::size_t item = next_++;
            lock.unlock();
            std::exception_ptr failure;
            try {
                work(item);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            done_[item % window_] = 1;
            failures_[item % window_] = failure;
            if (item == applied_) finished_.notify_one();
        }
    }

    // Waits until `item` (the next to apply) is done; answers its failure, if any.
    std::exception_ptr wait_for(std::size_t item) {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [&] { return done_[item % window_] != 0; });
        done_[item % window_] = 0;
        std::exception_ptr failure = std::move(failures_[item % window_]);
        failures_[item % window_] = nullptr;
        return failure;
    }

    // Frees the slot of `item`, which has been applied: one more item may be claimed, so one
    // waiting thread is woken (waking them all only has them fight over it).
    void applied(std::size_t item) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            applied_ = item + 1;
        }
        room_.notify_one();
    }

    void stop() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
    }

    // Item 0 was worked on before the threads started.
    void mark_first_done(std::exception_ptr failure) {
        done_[0] = 1;
        failures_[0] = std::move(failure);
    }

private:
    std::mutex mutex_;
    std::condition_variable room_;      // a slot came free, or the pool stops
    std::condition_variable finished_;  // the item to be applied next may be done
    const std::size_t count_;
    const std::size_t window_;
    std::size_t next_ = 1;     // the next item to claim
    std::size_t applied_ = 0;  // items applied so far
    bool stopped_ = false;
    std::vector<char> done_;                   // by slot
    std::vector<std::exception_ptr> failures_;  // by slot
};

// Stops and joins the threads however the calling thread leaves.
class thread_group {
public:
    // Room for `most` threads is made first: a thread that runs is never lost to a failed
    // allocation, which would end the process.
    thread_group(pool_state& state, std::size_t most) : state_(state) { threads_.reserve(most); }
    ~thread_group() {
        state_.stop();
        for (worker_thread& thread : threads_) thread.join();
    }
    thread_group(const thread_group&) = delete;
    thread_group& operator=(const thread_group&) = delete;
    // Answers false when the system would start no more threads, or there is no room left.
    bool start(const std::function<void()>& loop) {
        if (threads_.size() == threads_.capacity()) return false;
        try {
            threads_.push_back(start_thread(loop));
            return true;
        } catch (const std::system_error&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;  // the thread's own state could not be made: it did not start
        }
    }
    std::size_t size() const { return threads_.size(); }

private:
    pool_state& state_;
    std::vector<worker_thread> threads_;
};

}  // namespace

void run_in_order(std::size_t count, std::size_t jobs, std::size_t window,
                  const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& apply) {
    if (jobs <= 1 || count <= 1) {
        for (std::size_t item = 0; item < count; ++item) {
            work(item);
            apply(item);
        }
        return;
    }
    pool_state state(count, window > 0 ? window : 1);
    std::exception_ptr first_failure;
    try {
        work(0);
    } catch (...) {
        first_failure = std::current_exception();
    }
    state.mark_first_done(first_failure);
    const std::size_t workers = jobs < count - 1 ? jobs : count - 1;
    thread_group threads(state, workers);
    while (threads.size() < workers && threads.start([&state, &work] { state.work_loop(work); })) {
    }
    for (std::size_t item = 0; item < count; ++item) {
        if (threads.size() == 0 && item > 0) {
            work(item);  // not a thread could be had: the calling thread does it all
        } else if (std::exception_ptr failure = state.wait_for(item)) {
            std::rethrow_exception(failure);
        }
        apply(item);
        state.applied(item);
    }
}

}  // namespace vantory::player
