#include "player/formatting/formatting_ahead.h"

#include <algorithm>
#include <cstdint>

namespace vantory::player {

namespace {
// Entries formatted in one go by one thread: enough that the threads rarely meet at the lock.
// Blocks are a power of two long, so that finding an entry's block is a shift.
constexpr unsigned most_block_shift = 10;  // 1024 entries
// A shorter playlist is cut into some 64 blocks or more, of no fewer than 128 entries: the
// first block is made on the calling thread before any thread starts, and the caller then
// waits for the second, so at 10^4 entries blocks of 1024 would leave it making a tenth of the
// texts itself and then waiting for a whole block.
constexpr std::size_t blocks_in_short_playlist = 64;
constexpr unsigned fewest_block_shift = 7;  // 128 entries

unsigned block_shift_for(std::size_t entries) {
    unsigned shift = most_block_shift;
    while (shift > fewest_block_shift && (std::size_t(1) << shift) * blocks_in_short_playlist > entries) --shift;
    return shift;
}

// Blocks made ahead for each thread. The threads wait for room once they are that far ahead,
// to be woken when half of it is free again: each wake-up costs the taking thread a system
// call for every thread asleep, so the window is wide (at 10^6 entries, 64 blocks wake them 31
// times rather than 250), but no wider: each block keeps its room, some 60 KB.
constexpr std::size_t blocks_ahead_per_thread = 8;
}  // namespace

formatting_ahead::formatting_ahead(const compact_playlist& entries, const title_format_script& script,
                                   std::size_t jobs)
    : entries_(entries),
      script_(script),
      block_shift_(block_shift_for(entries.size())),
      slots_(std::max<std::size_t>(2, jobs * blocks_ahead_per_thread)) {
    const std::size_t blocks = (entries.size() + (std::size_t(1) << block_shift_) - 1) >> block_shift_;
    pool_.emplace(blocks, std::max<std::size_t>(1, jobs), slots_.size(), [this](std::size_t number) {
        block& slot = slots_[number % slots_.size()];
        try {
            format_block(number, slot);
            slot.failed = false;
        } catch (...) {
            slot.failed = true;  // out of memory: the caller formats the entries itself
        }
    });
    // With no thread at all (no memory or no threads left) and more than the block made here,
    // nothing is handed out: the caller formats the entries itself, as fast as this would.
    if (pool_->threads() == 0 && blocks > 1) next_entry_ = SIZE_MAX;
}

void formatting_ahead::format_block(std::size_t number, block& into) const {
    const std::size_t first = number << block_shift_;
    const std::size_t end = std::min(entries_.size(), first + (std::size_t(1) << block_shift_));
    into.bytes.clear();
    into.ends.clear();
    std::string resolved_path;
    std::string text;
    const auto total = static_cast<int32_t>(entries_.size());
    for (std::size_t index = first; index < end; ++index) {
        const title_format_context context{entries_.view(index, resolved_path), static_cast<int32_t>(index + 1), total};
        script_.evaluate(context, text);
        into.bytes += text;
        into.ends.push_back(into.bytes.size());
    }
}

bool formatting_ahead::take(const compact_playlist& entries, const title_format_script& script, std::size_t index,
                            std::string_view& out) {
    if (&entries != &entries_ || &script != &script_ || index != next_entry_ || index >= entries_.size()) {
        next_entry_ = SIZE_MAX;  // the order is broken: nothing more is handed out
        return false;
    }
    const std::size_t number = index >> block_shift_;
    const std::size_t within = index - (number << block_shift_);
    if (within == 0) {
        // The block before is out: its slot may take the block that many places after it. The
        // new block is waited for once; no thread touches its slot until it is released.
        if (held_block_ != SIZE_MAX) pool_->release(held_block_);
        held_block_ = number;
        pool_->wait_for(number);
        const block& slot = slots_[number % slots_.size()];
        if (slot.failed) {
            next_entry_ = SIZE_MAX;
            return false;
        }
        held_bytes_ = slot.bytes.data();
        held_ends_ = slot.ends.data();
    }
    const std::size_t start = within == 0 ? 0 : held_ends_[within - 1];
    out = std::string_view(held_bytes_ + start, held_ends_[within] - start);
    ++next_entry_;
    return true;
}

}  // namespace vantory::player
