#include "player/services/playlist_services.h"

#include <atomic>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace vantory::player {

namespace {

// A handle is its table pointer and nothing else: ten million of them are 80 MB, not 700 (and
// their reference counts a bit each, see track_handle_block::add_ref).
// Handles lie in chunks of `chunk_bytes`, aligned to that size, each beginning with a pointer
// to its block; a handle finds the chunk by rounding its own address down, and its number in
// the block from its place in the chunk.
constexpr std::size_t chunk_bytes = 4096;
constexpr std::size_t slot_bytes = sizeof(void*);
constexpr std::size_t handles_per_chunk = chunk_bytes / slot_bytes - 1;  // the first slot: the block

class track_handle_object final : public track_handle {
public:
    int32_t release() override;
    int32_t add_ref() override;
    service_base* query(const class_id&) override { return nullptr; }
    void lock_info() override;
    const track_info* get_info(int32_t reserved) override;
    void unlock_info() override;
};
static_assert(sizeof(track_handle_object) == slot_bytes, "a handle is its table pointer only");

class length_info final : public track_info {
public:
    double length = 0;
    double get_length() const override { return length; }
};

// A handle locked on a thread and the information it answers until it is unlocked.
struct info_lock {
    const track_handle_object* handle = nullptr;  // null: a free place
    int32_t locks = 0;
    length_info info;
};

// The locks of this thread: a handle is locked, read and unlocked on one thread, and seldom
// more than one at a time. More go to their block's `more_locks_`.
struct thread_locks {
    info_lock places[8];
    info_lock unlocked;  // what a read outside any lock answers
};
thread_local thread_locks this_thread_locks;  // constant-initialized: no constructor per thread

}  // namespace

// The handles of one get_items call; it deletes itself when the last one goes.
class track_handle_block {
public:
    // A block with room for `capacity` handles; `entries`, when not null, names the entry of
    // each handle in order (otherwise handle n stands for entry n). Null when memory is short.
    static track_handle_block* create(reference_ledger& ledger, const playlist_host_service& owner,
                                      std::size_t capacity, std::unique_ptr<uint32_t[]> entries) noexcept {
        try {
            return new track_handle_block(ledger, owner, capacity, std::move(entries));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    track_handle_block(const track_handle_block&) = delete;
    track_handle_block& operator=(const track_handle_block&) = delete;

    static track_handle_block& of(const track_handle_object* handle) {
        const auto chunk = reinterpret_cast<uintptr_t>(handle) & ~uintptr_t(chunk_bytes - 1);
        return **reinterpret_cast<track_handle_block* const*>(chunk);
    }

    // Handle `made_` (there must be room for it), holding one reference.
    track_handle_object* make() {
        const std::size_t number = made_++;
        ++live_;
        char* const chunk = storage_ + number / handles_per_chunk * chunk_bytes;
        return new (chunk + (1 + number % handles_per_chunk) * slot_bytes) track_handle_object;
    }
    // No more handles will be made; a block whose handles are all gone (or that made none) goes.
    void done_making() {
        done_making_ = true;
        if (live_ == 0) delete this;
    }

    // A handle holds one reference until it is given back, then none: that takes a bit. The
    // few that are given more are counted apart; one whose count cannot be kept for want of
    // memory is held for good (it answers 2 and 1 then), which loses its block, never a
    // handle still in use.
    int32_t add_ref(const track_handle_object* handle) {
        ledger_.took();
        const std::size_t number = number_of(handle);
        const std::lock_guard<std::mutex> guard(counts_mutex_);
        if (has(held_for_good_, number)) return 2;
        try {
            const int32_t count = ++more_counts_.try_emplace(number, 1).first->second;
            handles_counted_.store(more_counts_.size(), std::memory_order_release);
            return count;
        } catch (const std::bad_alloc&) {
            mark(held_for_good_, number);
            return 2;
        }
    }
    int32_t release(const track_handle_object* handle) {
        ledger_.gave_back();
        const std::size_t number = number_of(handle);
        if (handles_counted_.load(std::memory_order_acquire) > 0) {
            const std::lock_guard<std::mutex> guard(counts_mutex_);
            if (has(held_for_good_, number)) return 1;
            const auto counted = more_counts_.find(number);
            if (counted != more_counts_.end()) {
                const int32_t left = --counted->second;
                if (left == 1) {
                    more_counts_.erase(counted);
                    handles_counted_.store(more_counts_.size(), std::memory_order_release);
                }
                return left;
            }
        }
        if (mark(gone_, number)) return -1;  // given back once too often: nothing more goes
        if (--live_ == 0 && done_making_) delete this;
        return 0;
    }

    // The entry that `handle` stands for.
    std::size_t entry_of(const track_handle_object* handle) const {
        const std::size_t number = number_of(handle);
        return entries_ ? entries_[number] : number;
    }
    const playlist_host_service& owner() const { return owner_; }

    // The lock of `handle` beyond those a thread keeps itself; null when there is none, or
    // when `make` is true and memory is short.
    info_lock* more_lock(const track_handle_object* handle, bool make) {
        if (!make && more_locks_count_.load(std::memory_order_acquire) == 0) return nullptr;
        const std::lock_guard<std::mutex> guard(more_locks_mutex_);
        try {
            const auto found = more_locks_.find(handle);
            if (found != more_locks_.end()) return &found->second;
            if (!make) return nullptr;
            info_lock& added = more_locks_[handle];
            added.handle = handle;
            ++more_locks_count_;
            return &added;
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    void forget_more_lock(const track_handle_object* handle) {
        const std::lock_guard<std::mutex> guard(more_locks_mutex_);
        if (more_locks_.erase(handle) > 0) --more_locks_count_;
    }

private:
    track_handle_block(reference_ledger& ledger, const playlist_host_service& owner, std::size_t capacity,
                       std::unique_ptr<uint32_t[]> entries)
        : ledger_(ledger),
          owner_(owner),
          entries_(std::move(entries)),
          gone_(new std::atomic<uint32_t>[(capacity + 31) / 32]()),
          held_for_good_(new std::atomic<uint32_t>[(capacity + 31) / 32]()) {
        const std::size_t chunks = (capacity + handles_per_chunk - 1) / handles_per_chunk;
        storage_ = static_cast<char*>(::operator new(chunks * chunk_bytes, std::align_val_t(chunk_bytes)));
        chunks_ = chunks;
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            *reinterpret_cast<track_handle_block**>(storage_ + chunk * chunk_bytes) = this;
        }
    }
    ~track_handle_block() { ::operator delete(storage_, std::align_val_t(chunk_bytes)); }

    static bool has(const std::unique_ptr<std::atomic<uint32_t>[]>& bits, std::size_t number) {
        return (bits[number / 32].load(std::memory_order_relaxed) >> number % 32 & 1u) != 0;
    }
    // Sets bit `number`; answers whether it was set already.
    static bool mark(const std::unique_ptr<std::atomic<uint32_t>[]>& bits, std::size_t number) {
        const uint32_t bit = uint32_t(1) << number % 32;
        return (bits[number / 32].fetch_or(bit, std::memory_order_acq_rel) & bit) != 0;
    }

    std::size_t number_of(const track_handle_object* handle) const {
        const auto at = std::size_t(reinterpret_cast<const char*>(handle) - storage_);
        return at / chunk_bytes * handles_per_chunk + at % chunk_bytes / slot_bytes - 1;
    }

    reference_ledger& ledger_;
    const playlist_host_service& owner_;
    std::unique_ptr<uint32_t[]> entries_;
    // A bit per handle: given back; held for good.
    std::unique_ptr<std::atomic<uint32_t>[]> gone_;
    std::unique_ptr<std::atomic<uint32_t>[]> held_for_good_;
    std::mutex counts_mutex_;
    std::unordered_map<std::size_t, int32_t> more_counts_;  // the handles holding more than one
    std::atomic<std::size_t> handles_counted_{0};          // the size of more_counts_
    char* storage_ = nullptr;
    std::size_t chunks_ = 0;
    std::size_t made_ = 0;
    std::atomic<std::size_t> live_{0};  // handles made and not yet gone
    std::atomic<bool> done_making_{false};
    std::mutex more_locks_mutex_;
    std::unordered_map<const track_handle_object*, info_lock> more_locks_;  // nodes stay put
    std::atomic<std::size_t> more_locks_count_{0};
};

namespace {

// The lock `handle` holds on this thread, or null.
info_lock* find_lock(const track_handle_object* handle) {
    for (info_lock& place : this_thread_locks.places) {
        if (place.handle == handle) return &place;
    }
    return track_handle_block::of(handle).more_lock(handle, false);
}

}  // namespace

int32_t track_handle_object::release() { return track_handle_block::of(this).release(this); }
int32_t track_handle_object::add_ref() { return track_handle_block::of(this).add_ref(this); }

void track_handle_object::lock_info() {
    info_lock* lock = find_lock(this);
    if (!lock) {
        for (info_lock& place : this_thread_locks.places) {
            if (!place.handle) {
                lock = &place;
                break;
            }
        }
        if (!lock) lock = track_handle_block::of(this).more_lock(this, true);
        if (!lock) return;  // no memory for it: reads count as outside a lock
        lock->handle = this;
        lock->locks = 0;
    }
    ++lock->locks;
}

void track_handle_object::unlock_info() {
    info_lock* lock = find_lock(this);
    if (!lock || --lock->locks > 0) return;
    if (lock >= this_thread_locks.places && lock < std::end(this_thread_locks.places)) {
        lock->handle = nullptr;
    } else {
        track_handle_block::of(this).forget_more_lock(this);
    }
}

const track_info* track_handle_object::get_info(int32_t) {
    const track_handle_block& block = track_handle_block::of(this);
    const playlist_host_service& owner = block.owner();
    const std::size_t index = block.entry_of(this);
    info_lock* lock = find_lock(this);
    if (!lock) {
        ++owner.observed.info_reads_outside_lock;
        lock = &this_thread_locks.unlocked;
    }
    if (owner.observed.log_calls) owner.observed.calls.push_back("get_info " + std::to_string(index));
    if (index >= owner.entries.size() || owner.entries_without_info.count(index)) return nullptr;
    lock->info.length = owner.entries.length(index);
    return &lock->info;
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
        // The text is given once, whole: the buffer is emptied only when there is none.
        scratch_.start();
        if (index < 0 || size_t(index) >= entries.size() || !formatter || !formatter(entries, index, spec, scratch_)) {
            out.set("", 0);
            return false;
        }
        const std::string_view text = scratch_.text();
        const size_t limit = size_t(std::numeric_limits<int32_t>::max() - 1);
        out.set(text.data(), int32_t(text.size() < limit ? text.size() : limit));
        return true;
    } catch (const std::bad_alloc&) {
        out.set("", 0);
        scratch_ = entry_text();
        try {
            if (report_failure) report_failure("out of memory while formatting entry " + std::to_string(index + 1));
        } catch (...) {
        }
        return false;
    } catch (...) {
        out.set("", 0);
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
    // Handle n stands for entry n when every entry is selected; otherwise the block names them.
    std::unique_ptr<uint32_t[]> named;
    if (selected < size_t(count)) {
        named.reset(new (std::nothrow) uint32_t[selected]);
        if (!named) {
            report_short_list();
            return;
        }
        size_t at = 0;
        for (int32_t index = 0; index < count; ++index) {
            if (mask.get(index)) named[at++] = uint32_t(index);
        }
    }
    track_handle_block* const block = track_handle_block::create(ledger(), *this, selected, std::move(named));
    if (!block) {
        report_short_list();
        return;
    }
    for (int32_t index = 0; index < count; ++index) {
        if (!mask.get(index)) continue;
        if (size_t(index) >= handles_fail_from) {
            report_short_list();
            break;
        }
        track_handle_object* handle = block->make();
        ledger().took();
        if (!list.insert_at(list.get_count(), handle)) {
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
