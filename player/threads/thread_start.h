#pragma once
// Starting a thread, in one place: each gets a small stack of its own (std::thread cannot ask
// for one, and the system's default of 8 MiB per thread, times the number of cores, is a good
// part of a 32-bit process's address space), and what the system does when it has no memory
// or no threads left (std::system_error) can be made to happen on purpose in tests.
// Outside Windows a thread whose work has ended waits for the next start, which takes it
// instead of making a new one: a load starts its threads for each step (the folder walk, then
// the tags), and a new thread costs its stack and the system's work to make it, some hundred
// microseconds each when many start at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

namespace vantory::player {

#if !defined(_WIN32)
struct thread_record;  // a thread that runs one body after another (thread_start.cpp)
#endif

// The stack each worker thread gets: ample for the deepest title-format script and for
// TagLib, a sixteenth of the usual default; four times that under a sanitizer, whose
// instrumented frames are larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t worker_stack_size = std::size_t(2) << 20;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr std::size_t worker_stack_size = std::size_t(2) << 20;
#else
inline constexpr std::size_t worker_stack_size = std::size_t(512) << 10;
#endif
#else
inline constexpr std::size_t worker_stack_size = std::size_t(512) << 10;
#endif

// A running thread, joined at the latest when the object goes: unlike std::thread, one
// destroyed while joinable waits for its thread instead of ending the process. Joining waits
// until the body has returned and been destroyed.
class worker_thread {
public:
    worker_thread() = default;
    worker_thread(worker_thread&& other) noexcept;
    worker_thread& operator=(worker_thread&& other) noexcept;  // joins the thread it held first
    ~worker_thread() { join(); }
    worker_thread(const worker_thread&) = delete;
    worker_thread& operator=(const worker_thread&) = delete;

    // Whether it holds a thread not yet joined.
    bool joinable() const { return running_; }
    // Waits for the thread to end; does nothing when it holds none.
    void join();

private:
    friend worker_thread start_worker(std::unique_ptr<std::function<void()>> body);
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    std::shared_ptr<thread_record> thread_;
    std::uint64_t run_ = 0;  // which of the thread's bodies this is, from 1
#endif
    bool running_ = false;
};

// Throws std::system_error (resource_unavailable_try_again) when tests asked starts to fail
// from now on; does nothing otherwise.
void check_thread_start();

// Starts `body` (which must not throw) on a thread with a stack of `worker_stack_size`.
// Throws std::system_error when the system cannot start it, std::bad_alloc when its state
// cannot be made; nothing runs then.
worker_thread start_worker(std::unique_ptr<std::function<void()>> body);

// Starts `body` on a thread of its own, as `start_worker` does. Put the answer where no
// allocation is needed (a vector reserved before).
template <class Body>
worker_thread start_thread(Body&& body) {
    check_thread_start();
    return start_worker(std::make_unique<std::function<void()>>(std::forward<Body>(body)));
}

// Gives the calling thread a table of open files of its own (on Linux; elsewhere, and under
// the thread sanitizer, which tells files apart by their numbers alone, it does nothing), so
// that threads opening and closing many files do not take turns at the process's one table.
// Files it opens from then on are seen by it alone, and those open before stay open for it
// until it ends: call it only on a worker that closes what it opens, and that ends before the
// process relies on a file being closed. Such a thread ends with its body: no later start
// takes it.
void use_own_file_table();

// For tests: the next `count` starts succeed and every later one fails; a negative count (the
// default) lets every start succeed.
void fail_thread_starts_after(int count);

}  // namespace vantory::player
