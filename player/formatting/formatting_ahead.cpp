#include "player/formatting/formatting_ahead.h"

#include <algorithm>
#include <cstdint>

#include "player/threads/thread_start.h"

namespace vantory::player {

namespace {
// Entries formatted in one go by one thread: enough that the threads rarely meet at the lock.
constexpr std::size_t block_entries = 1024;
}  // namespace

formatting_ahead::formatting_ahead(const compact_playlist& entries, const title_format_script& script,
                                   std::size_t jobs)
    : entries_(entries),
      script_(script),
      blocks_((entries.size() + block_entries - 1) / block_entries),
      slots_(std::max<std::size_t>(2, jobs * 2)) {
    const std::size_t wanted = std::max<std::size_t>(1, jobs);
    try {
        // Room first: a thread that runs must never be lost to a failed allocation.
        threads_.reserve(wanted);
        while (threads_.size() < wanted) threads_.push_back(start_thread([this] { work(); }));
    } catch (...) {
        // Fewer threads than asked for (no memory or no threads left): those that started do
        // the work. With none, every take() answers false and the caller formats the entries
        // itself.
        if (threads_.empty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            slots_[0].ready = slots_[0].failed = true;
        }
    }
}

formatting_ahead::~formatting_ahead() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (worker_thread& thread : threads_) thread.join();
}

void formatting_ahead::format_block(std::size_t number, block& into) const {
    const std::size_t first = number * block_entries;
    const std::size_t end = std::min(entries_.size(), first + block_entries);
    into.text.clear();
    into.ends.clear();
    std::string resolved_path;
    std::string text;
    const auto total = static_cast<int32_t>(entries_.size());
    for (std::size_t index = first; index < end; ++index) {
        const title_format_context context{entries_.view(index, resolved_path), static_cast<int32_t>(index + 1), total};
        script_.evaluate(context, text);
        into.text += text;
        into.ends.push_back(into.text.size());
    }
}

void formatting_ahead::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // A block is taken on once its slot is free: the block before it in that slot is out.
        changed_.wait(lock, [this] { return stopping_ || next_block_ >= blocks_ || next_block_ < taken_ + slots_.size(); });
        if (stopping_ || next_block_ >= blocks_) return;
        const std::size_t number = next_block_++;
        block& slot = slots_[number % slots_.size()];
        lock.unlock();
        bool failed = false;
        try {
            format_block(number, slot);
        } catch (...) {
            failed = true;  // out of memory: the caller formats the entries itself
        }
        lock.lock();
        slot.failed = failed;
        slot.ready = true;
        changed_.notify_all();
    }
}

bool formatting_ahead::take(const compact_playlist& entries, const title_format_script& script, std::size_t index,
                            std::string& out) {
    if (&entries != &entries_ || &script != &script_ || index != next_entry_ || index >= entries_.size()) {
        next_entry_ = SIZE_MAX;  // the order is broken: nothing more is handed out
        return false;
    }
    const std::size_t number = index / block_entries;
    block& slot = slots_[number % slots_.size()];
    const std::size_t within = index - number * block_entries;
    if (within == 0) {
        // A new block: wait for it once; its entries are then read without the lock, as no
        // thread touches a ready slot until it is handed out.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&slot] { return slot.ready; });
    }
    if (slot.failed) {
        next_entry_ = SIZE_MAX;
        return false;
    }
    const std::size_t start = within == 0 ? 0 : slot.ends[within - 1];
    try {
        out.assign(slot.text, start, slot.ends[within] - start);
    } catch (...) {
        next_entry_ = SIZE_MAX;
        return false;
    }
    ++next_entry_;
    if (within + 1 == slot.ends.size()) {
        // The block is out: its slot may take the block that many places after it.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            slot.ready = false;
            ++taken_;
        }
        changed_.notify_all();
    }
    return true;
}

}  // namespace vantory::player
