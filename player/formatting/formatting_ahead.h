#pragma once
// Title formatting ahead of an export, on several threads. An export asks for entry 0, 1, 2, ...
// in turn with one script; the entries are formatted a block at a time on worker threads, a few
// blocks ahead of the caller, and handed out in that order. The texts are those one thread
// would make: each entry is evaluated alone, with its own index and the playlist's size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "player/playlist/compact_playlist.h"
#include "player/threads/in_order_pool.h"
#include "player/title_format/title_format.h"

namespace vantory::player {

class formatting_ahead {
public:
    // Starts formatting `entries` with `script` on `jobs` threads. Both must stay as they are
    // while this object lives.
    formatting_ahead(const compact_playlist& entries, const title_format_script& script, std::size_t jobs);
    formatting_ahead(const formatting_ahead&) = delete;
    formatting_ahead& operator=(const formatting_ahead&) = delete;
    // Destroying it stops the threads, whatever they were doing.

    // Answers true with the text of entry `index` in `out` when it is the entry due next for
    // `script` over `entries`; false for any other call (then nothing more is handed out), or
    // when memory ran out on a thread. `out` shows the text where a thread made it, valid until
    // the next call.
    bool take(const compact_playlist& entries, const title_format_script& script, std::size_t index,
              std::string_view& out);

private:
    // A block's texts follow each other in one string that keeps its room from block to block:
    // the taking thread reads them in the order they were written, and no text is an
    // allocation of its own. Each block on cache lines of its own: the thread filling the next
    // one changes its string with every entry.
    struct alignas(64) block {
        std::string bytes;
        std::vector<std::size_t> ends;  // where the text of each entry ends in `bytes`
        bool failed = false;
    };

    void format_block(std::size_t number, block& into) const;

    const compact_playlist& entries_;
    const title_format_script& script_;
    const unsigned block_shift_;  // every block but the last holds 2^block_shift_ entries
    std::vector<block> slots_;  // block n is made in slot n % slots_.size()
    std::size_t next_entry_ = 0;
    // The block whose texts are being handed out: its slot is released only when the next
    // block is taken, as the last text shown may still be read. Its bytes and ends are kept
    // here while it is, so that handing out an entry reads nothing a thread writes.
    std::size_t held_block_ = SIZE_MAX;
    const char* held_bytes_ = nullptr;
    const std::size_t* held_ends_ = nullptr;
    std::optional<in_order_pool> pool_;  // last: its threads stop before what they use goes
};

}  // namespace vantory::player
