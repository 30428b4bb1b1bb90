#pragma once
// Work spread over threads whose results are taken in order on the calling thread: what lets
// the loader read audio files on every core and still warn and report progress exactly as a
// run on one thread does.
#include <cstddef>
#include <functional>

namespace vantory::player {

// Calls `work(i)` for every i below `count` on up to `jobs` threads, and `apply(i)` on the
// calling thread for i = 0, 1, 2, ... in that order, each once `work(i)` has returned. No more
// than `window` items (at least 1) are worked on or waiting beyond the last one applied, so
// that their results fit in `window` slots: slot `i % window` is free again once `apply(i)`
// has returned. `work(0)` runs on the calling thread before any other thread starts, so that
// whatever the work fills in lazily on first use is filled before threads share it. With
// `jobs` of 1 or less, or a single item, no thread is started: work(i), apply(i), one by one.
// An exception of `work(i)` is thrown again by the calling thread in place of `apply(i)`; one
// thrown there (or by `apply`) stops the other threads before it leaves.
void run_in_order(std::size_t count, std::size_t jobs, std::size_t window,
                  const std::function<void(std::size_t)>& work, const std::function<void(std::size_t)>& apply);

}  // namespace vantory::player
