#include "player/threads/thread_start.h"

#include <atomic>
#include <exception>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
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

namespace {

std::atomic<int> starts_left{-1};

#if defined(_WIN32)
unsigned __stdcall run_body(void* argument) {
#else
extern "C" void* run_body(void* argument) {
#endif
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
    try {
        (*body)();
    } catch (...) {
        std::terminate();  // as std::thread does: a body's failures are its own to handle
    }
#if defined(_WIN32)
    return 0;
#else
    return nullptr;
#endif
}

}  // namespace

worker_thread::worker_thread(worker_thread&& other) noexcept : handle_(other.handle_), running_(other.running_) {
    other.running_ = false;
}

worker_thread& worker_thread::operator=(worker_thread&& other) noexcept {
    if (this != &other) {
        join();
        handle_ = other.handle_;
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
    pthread_join(handle_, nullptr);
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
#else
    pthread_attr_t attributes;
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setstacksize(&attributes, worker_stack_size);
        if (error == 0) error = pthread_create(&started.handle_, &attributes, run_body, body.get());
        pthread_attr_destroy(&attributes);
    }
    if (error != 0) throw std::system_error(error, std::generic_category(), "cannot start a thread");
#endif
    body.release();  // the thread owns it now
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
    (void)::unshare(CLONE_FILES);
#endif
}

void fail_thread_starts_after(int count) { starts_left.store(count < 0 ? -1 : count, std::memory_order_relaxed); }

}  // namespace vantory::player
