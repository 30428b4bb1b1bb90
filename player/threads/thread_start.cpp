#include "player/threads/thread_start.h"

#include <atomic>
#include <exception>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <vector>
#endif

#if defined(__linux__)
#include <sched.h>
#endif

#if defined(__SANITIZE_THREAD__)
#define VANTORY_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTORY_THREAD_SANITIZER 1
#endif
#endif

namespace vantory::player {

#if !defined(_WIN32)
// A thread and the bodies handed to it, one at a time. Counting the bodies handed over and
// those ended lets the owner of one body wait for it alone, even once the thread has gone on
// to the next.
struct thread_record {
    std::mutex mutex;
    std::condition_variable handed_over;  // `body` was set
    std::condition_variable ended;        // `bodies_ended` grew
    std::unique_ptr<std::function<void()>> body;
    std::uint64_t bodies_handed = 0;
    std::uint64_t bodies_ended = 0;
};
#endif

namespace {

std::atomic<int> starts_left{-1};

#if defined(_WIN32)
unsigned __stdcall run_body(void* argument) {
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
    try {
        (*body)();
    } catch (...) {
        std::terminate();  // as std::thread does: a body's failures are its own to handle
    }
    return 0;
}
#else
// The threads waiting for a body. Never destroyed: they wait past the end of main.
struct waiting_threads {
    std::mutex mutex;
    std::vector<std::shared_ptr<thread_record>> threads;
};

waiting_threads& waiting() {
    static waiting_threads* const all = new waiting_threads;
    return *all;
}

// False once the thread has a table of open files of its own: it must not run another body,
// which may use files the process opened since.
thread_local bool may_run_again = true;

extern "C" void* serve_bodies(void* argument) {
    const std::unique_ptr<std::shared_ptr<thread_record>> held(static_cast<std::shared_ptr<thread_record>*>(argument));
    thread_record& self = **held;
    for (;;) {
        std::unique_ptr<std::function<void()>> body;
        {
            std::unique_lock<std::mutex> lock(self.mutex);
            self.handed_over.wait(lock, [&self] { return self.body != nullptr; });
            body = std::move(self.body);
        }
        try {
            (*body)();
        } catch (...) {
            std::terminate();  // as std::thread does: a body's failures are its own to handle
        }
        body.reset();
        bool again = may_run_again;
        // Waiting before its owner hears that it ended, so that a start the owner makes next
        // finds it. Without room to wait in, it ends.
        if (again) {
            try {
                const std::lock_guard<std::mutex> lock(waiting().mutex);
                waiting().threads.push_back(*held);
            } catch (const std::bad_alloc&) {
                again = false;
            }
        }
        {
            const std::lock_guard<std::mutex> lock(self.mutex);
            ++self.bodies_ended;
            self.ended.notify_all();
        }
        if (!again) return nullptr;
    }
}

// Starts a thread that waits for bodies; throws std::system_error when the system will not.
void start_waiting_thread(const std::shared_ptr<thread_record>& record) {
    auto argument = std::make_unique<std::shared_ptr<thread_record>>(record);
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setstacksize(&attributes, worker_stack_size);
        if (error == 0) error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t handle;
        if (error == 0) error = pthread_create(&handle, &attributes, serve_bodies, argument.get());
        pthread_attr_destroy(&attributes);
    }
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start a thread");
    argument.release();  // the thread owns it now
}
#endif

}  // namespace

worker_thread::worker_thread(worker_thread&& other) noexcept
#if defined(_WIN32)
    : handle_(other.handle_),
#else
    : thread_(std::move(other.thread_)), run_(other.run_),
#endif
      running_(other.running_) {
    other.running_ = false;
}

worker_thread& worker_thread::operator=(worker_thread&& other) noexcept {
    if (this != &other) {
        join();
#if defined(_WIN32)
        handle_ = other.handle_;
#else
        thread_ = std::move(other.thread_);
        run_ = other.run_;
#endif
        running_ = other.running_;
        other.running_ = false;
    }
    return *this;
}

void worker_thread::join() {
    if (!running_) return;
    running_ = false;
#if defined(_WIN32)
    WaitForSingleObject(static_cast<HANDLE>(handle_), INFINITE);
    CloseHandle(static_cast<HANDLE>(handle_));
#else
    {
        std::unique_lock<std::mutex> lock(thread_->mutex);
        thread_->ended.wait(lock, [this] { return thread_->bodies_ended >= run_; });
    }
    thread_.reset();
#endif
}

worker_thread start_worker(std::unique_ptr<std::function<void()>> body) {
    worker_thread started;
#if defined(_WIN32)
    // Reserved, not committed: the pages are taken as the stack grows.
    const uintptr_t handle = _beginthreadex(nullptr, unsigned(worker_stack_size), run_body, body.get(),
                                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) throw std::system_error(errno, std::generic_category(), "cannot start a thread");
    started.handle_ = reinterpret_cast<void*>(handle);
    body.release();  // the thread owns it now
#else
    {
        const std::lock_guard<std::mutex> lock(waiting().mutex);
        if (!waiting().threads.empty()) {
            started.thread_ = std::move(waiting().threads.back());
            waiting().threads.pop_back();
        }
    }
    if (!started.thread_) {
        started.thread_ = std::make_shared<thread_record>();
        start_waiting_thread(started.thread_);
    }
    {
        const std::lock_guard<std::mutex> lock(started.thread_->mutex);
        started.thread_->body = std::move(body);
        started.run_ = ++started.thread_->bodies_handed;
    }
    started.thread_->handed_over.notify_one();
#endif
    started.running_ = true;
    return started;
}

void check_thread_start() {
    int left = starts_left.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        if (starts_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return;
    }
}

void use_own_file_table() {
#if defined(__linux__) && !defined(VANTORY_THREAD_SANITIZER)
    // Only faster: when the system will not, the thread shares the table as before.
    if (::unshare(CLONE_FILES) == 0) may_run_again = false;
#endif
}

void fail_thread_starts_after(int count) { starts_left.store(count < 0 ? -1 : count, std::memory_order_relaxed); }

}  // namespace vantory::player
