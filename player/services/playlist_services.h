#pragma once
// The player's playlist and track handles, as the component sees them.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/interfaces/playlist_service.h"
#include "player/playlist/compact_playlist.h"
#include "player/services/player_object.h"

namespace vantory::player {

// The text a formatter gives for an entry: made in the string itself, or shown where it was
// made already (then the string is not looked at), valid until the formatter is called again.
// A formatter that takes a std::string& makes it in the string.
class entry_text : public std::string {
public:
    void show(std::string_view text) {
        shown_ = text;
        is_shown_ = true;
    }
    // Empties it for the next entry.
    void start() {
        clear();
        is_shown_ = false;
    }
    std::string_view text() const { return is_shown_ ? shown_ : std::string_view(*this); }

private:
    std::string_view shown_;
    bool is_shown_ = false;
};

// Turns entry `index` into text with `spec` (null: the display format). Answers false when it
// cannot (the output is then empty).
using entry_formatter =
    std::function<bool(const compact_playlist& entries, int32_t index, const char* spec, entry_text& out)>;

// What the playlist services saw; tests read it.
struct playlist_observations {
    // "get_count", "format_entry 3 <spec|null>", "get_items", ...: only while `log_calls` is set.
    std::vector<std::string> calls;
    int32_t info_reads_outside_lock = 0;
    int32_t release_handles_calls = 0;
    bool log_calls = false;
};

class playlist_host_service final : public player_object<playlist_service> {
public:
    explicit playlist_host_service(reference_ledger& ledger) : player_object(ledger) {}

    compact_playlist entries;
    entry_formatter formatter;
    // Entries for which `get_info` answers null.
    std::set<size_t> entries_without_info;
    // For tests: `get_items` makes no handle from this index on, as when memory runs out.
    size_t handles_fail_from = size_t(-1);
    // Told, in words for the user, when `get_items` could not hand out every handle asked for
    // (the list is then shorter than the selection), or `format_entry` ran out of memory.
    std::function<void(const std::string& text)> report_failure;
    mutable playlist_observations observed;

    int32_t get_count() override;
    bool format_entry(int32_t index, string_buffer& out, const char* spec, int32_t flags) override;
    // The handles of one call live in one block, which goes when the last of them is
    // released: a million handles cost one allocation, and each costs a table pointer and a
    // bit or two, not an object of its own.
    void get_items(handle_list& list, const selection_mask& mask) override;

private:
    entry_text scratch_;
};

class track_handle_host_service final : public player_object<track_handle_service> {
public:
    track_handle_host_service(reference_ledger& ledger, playlist_observations& observed)
        : player_object(ledger), observed_(observed) {}
    void release_handles(track_handle* const* handles, int32_t count) override;

private:
    playlist_observations& observed_;
};

}  // namespace vantory::player
