#pragma once
// Starting a thread, in one place: what the system does when it has no memory or no threads
// left (std::system_error) can then be made to happen on purpose in tests.
#include <system_error>
#include <thread>
#include <utility>

namespace vantory::player {

// Throws std::system_error (resource_unavailable_try_again) when tests asked starts to fail
// from now on; does nothing otherwise.
void check_thread_start();

// Starts `body` on a thread of its own, or throws std::system_error as std::thread does when
// the system cannot. Put the answer where no allocation is needed (a vector reserved before),
// or a thread that runs would be destroyed unjoined.
template <class Body>
std::thread start_thread(Body&& body) {
    check_thread_start();
    return std::thread(std::forward<Body>(body));
}

// For tests: the next `count` starts succeed and every later one fails; a negative count (the
// default) lets every start succeed.
void fail_thread_starts_after(int count);

}  // namespace vantory::player
