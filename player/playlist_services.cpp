/*
 * Serves playlist entries to a caller through handles and index-based calls, with the entry list
 * as the one source both read. Calls are counted, or logged when logging is on, in a shared
 * `observed` record. Handles keep an index, not an entry, so each query checks that index against
 * the list as it is now.
 */
#include "player/playlist_services.h"

#include <limits>
#include <new>

namespace vantory::player {

// A read without a lock is counted but still answered. The result points into this handle, and the
// next call refreshes its length in place.
const track_info* track_handle_object::get_info(int32_t) {
    if (locks_ <= 0) ++owner_.observed.info_reads_outside_lock;
    if (owner_.observed.log_calls) owner_.observed.calls.push_back("get_info " + std::to_string(index_));
    if (index_ >= owner_.entries.size() || owner_.entries_without_info.count(index_)) return nullptr;
    info_.length = owner_.entries.length(index_);
    return &info_;
}

int32_t playlist_host_service::get_count() {
    if (observed.log_calls) observed.calls.push_back("get_count");
    const size_t count = entries.size();
    return count > size_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                : int32_t(count);
}

bool playlist_host_service::format_entry(int32_t index, string_buffer& out, const char* spec, int32_t) {
    try {
        if (observed.log_calls) {
            observed.calls.push_back("format_entry " + std::to_string(index) + " " +
                                     (spec ? "'" + std::string(spec) + "'" : std::string("null")));
        }
        // Emptied before the checks, so that a refused index or a failed formatter leaves no
        // earlier text behind.
        out.set("", 0);
        if (index < 0 || size_t(index) >= entries.size() || !formatter) return false;
        scratch_.clear();
        if (!formatter(entries, index, spec, scratch_)) return false;
        // The length is passed as an int32_t, so longer text is cut to 2147483646 bytes.
        const size_t limit = size_t(std::numeric_limits<int32_t>::max() - 1);
        out.set(scratch_.data(), int32_t(scratch_.size() < limit ? scratch_.size() : limit));
        return true;
    } catch (...) {
        return false;
    }
}

void playlist_host_service::get_items(handle_list& list, const selection_mask& mask) {
    if (observed.log_calls) observed.calls.push_back("get_items");
    const int32_t count = get_count();
    for (int32_t index = 0; index < count; ++index) {
        if (!mask.get(index)) continue;
        auto* handle = new (std::nothrow) track_handle_object(ledger(), *this, size_t(index));
        if (!handle) return;
        // A handle that the list did not take is released here, since the list will not do it.
        if (!list.insert_at(list.get_count(), handle->hand_out())) handle->release();
    }
}

void track_handle_host_service::release_handles(track_handle* const* handles, int32_t count) {
    ++observed_.release_handles_calls;
    if (observed_.log_calls) observed_.calls.push_back("release_handles " + std::to_string(count));
    for (int32_t index = 0; index < count; ++index) {
        // Null slots are skipped; the array itself stays the caller's.
        if (handles[index]) handles[index]->release();
    }
}

}  // namespace vantory::player
