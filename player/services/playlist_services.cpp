#include "player/services/playlist_services.h"

#include <atomic>
#include <limits>
#include <memory>
#include <new>

namespace vantory::player {

// The block of handles of one get_items call; it deletes itself when the last one goes.
class track_handle_block {
public:
    // Room for `capacity` handles; throws std::bad_alloc when there is none.
    explicit track_handle_block(size_t capacity)
        : storage_(std::allocator<track_handle_object>().allocate(capacity)), capacity_(capacity) {}
    ~track_handle_block() {
        for (size_t index = 0; index < made_; ++index) storage_[index].~track_handle_object();
        std::allocator<track_handle_object>().deallocate(storage_, capacity_);
    }
    track_handle_block(const track_handle_block&) = delete;
    track_handle_block& operator=(const track_handle_block&) = delete;

    // A new handle of entry `index`, holding one reference; the block must have room for it.
    track_handle_object* make(reference_ledger& ledger, const playlist_host_service& owner, size_t index) {
        ++live_;
        return new (storage_ + made_++) track_handle_object(ledger, owner, index, *this);
    }
    // One handle is gone; once no more are to be made, the last one takes the block with it.
    void handle_gone() {
        if (--live_ == 0 && done_making_) delete this;
    }
    // No more handles will be made; a block whose handles are all gone (or that made none) goes.
    void done_making() {
        done_making_ = true;
        if (live_ == 0) delete this;
    }

private:
    track_handle_object* storage_;
    size_t capacity_;
    size_t made_ = 0;
    std::atomic<size_t> live_{0};
    std::atomic<bool> done_making_{false};
};

void track_handle_object::last_reference_gone() { block_.handle_gone(); }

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
        out.set("", 0);
        if (index < 0 || size_t(index) >= entries.size() || !formatter) return false;
        scratch_.clear();
        if (!formatter(entries, index, spec, scratch_)) return false;
        const size_t limit = size_t(std::numeric_limits<int32_t>::max() - 1);
        out.set(scratch_.data(), int32_t(scratch_.size() < limit ? scratch_.size() : limit));
        return true;
    } catch (const std::bad_alloc&) {
        scratch_ = std::string();
        try {
            if (report_failure) report_failure("out of memory while formatting entry " + std::to_string(index + 1));
        } catch (...) {
        }
        return false;
    } catch (...) {
        return false;
    }
}

void playlist_host_service::get_items(handle_list& list, const selection_mask& mask) {
    if (observed.log_calls) observed.calls.push_back("get_items");
    const int32_t count = get_count();
    size_t selected = 0;
    for (int32_t index = 0; index < count; ++index) selected += mask.get(index) ? 1 : 0;
    if (selected == 0) return;
    // A list that stays short is seen by whoever asked; the user hears why.
    const auto report_short_list = [this] {
        try {
            if (report_failure) report_failure("out of memory: the playlist's tracks could not all be handed out");
        } catch (...) {
        }
    };
    track_handle_block* block = nullptr;
    try {
        block = new track_handle_block(selected);
    } catch (const std::bad_alloc&) {
        report_short_list();
        return;
    }
    for (int32_t index = 0; index < count; ++index) {
        if (!mask.get(index)) continue;
        if (size_t(index) >= handles_fail_from) {
            report_short_list();
            break;
        }
        track_handle_object* handle = block->make(ledger(), *this, size_t(index));
        if (!list.insert_at(list.get_count(), handle->hand_out())) {
            handle->release();
            report_short_list();
            break;
        }
    }
    block->done_making();
}

void track_handle_host_service::release_handles(track_handle* const* handles, int32_t count) {
    ++observed_.release_handles_calls;
    if (observed_.log_calls) observed_.calls.push_back("release_handles " + std::to_string(count));
    for (int32_t index = 0; index < count; ++index) {
        if (handles[index]) handles[index]->release();
    }
}

}  // namespace vantory::player
