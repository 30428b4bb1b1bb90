#pragma once
// Where each entry of a compact playlist begins in its blocks. A pointer per entry would be an
// eighth of a large playlist's memory, and most entries' bytes follow each other in the order
// they were made. So entries go in groups of 32, and a group whose entries each begin where the
// one before ended keeps only where its first begins: the others are found by stepping over the
// ones before them, whose sizes their bytes say. A group that cannot be kept so (an entry
// elsewhere, or with no bytes) keeps a pointer per entry. `Measure::size(bytes)` answers the size
// of the entry bytes at `bytes`.
//
// One entry may be changed (set) on one thread while other entries are found on others; any
// other change waits until no entry is being found.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "player/playlist/reset_by_move.h"

namespace vantory::player {

namespace entry_index_detail {
// Where this thread last found an entry of a group of consecutive bytes: the entry asked for next
// is most often the one after it, which is found from there with one step. Indexes are told
// apart by a number that no other index, nor the same one after a change of its groups, has.
struct last_found {
    uint64_t index_number = 0;  // 0: none
    std::size_t entry = 0;
    const char* bytes = nullptr;
};
inline thread_local last_found last;
inline std::atomic<uint64_t> next_index_number{1};
inline uint64_t new_index_number() { return next_index_number.fetch_add(1, std::memory_order_relaxed); }

// An index's number, which a move takes along, leaving a new one behind.
class index_number {
public:
    index_number() = default;
    index_number(index_number&& other) noexcept : value_(std::exchange(other.value_, new_index_number())) {}
    index_number& operator=(index_number&& other) noexcept {
        value_ = std::exchange(other.value_, new_index_number());
        return *this;
    }
    operator uint64_t() const { return value_; }  // NOLINT: compared as the number itself
    // Takes a new number: what was found by the old one no longer holds.
    void renew() { value_ = new_index_number(); }

private:
    uint64_t value_ = new_index_number();
};
}  // namespace entry_index_detail

template <class Measure>
class entry_index {
public:
    static constexpr std::size_t group_size = 32;

    entry_index() = default;
    entry_index(const entry_index&) = delete;
    entry_index& operator=(const entry_index&) = delete;
    // The index moved from is left empty, with a number of its own.
    entry_index(entry_index&&) noexcept = default;
    entry_index& operator=(entry_index&&) noexcept = default;

    std::size_t size() const { return size_; }
    // Makes room for `count` entries in all; throws std::bad_alloc when memory runs out.
    void reserve(std::size_t count) { groups_.reserve((count + group_size - 1) / group_size); }
    // The entries there is room for without growing.
    std::size_t capacity() const { return groups_.capacity() * group_size; }

    // Appends the entry at `bytes` (null for an entry of none), as push_back does, its size read
    // from its bytes.
    void push_back_measured(const char* bytes) { push_back(bytes, bytes ? Measure::size(bytes) : 0); }

    // Appends an entry whose `size` bytes are at `bytes` (null for an entry of none), which stay
    // where they are as long as the index names them. Throws std::bad_alloc when memory runs
    // out, having changed nothing.
    void push_back(const char* bytes, std::size_t size) {
        const std::size_t in_group = size_ % group_size;
        if (in_group == 0) {
            groups_.emplace_back();
            group& added = groups_.back();
            if (bytes) {
                added.first = bytes;
                end_ = bytes + size;
            } else {
                try {
                    publish(added, new const char*[group_size]{});
                } catch (...) {
                    groups_.pop_back();
                    throw;
                }
            }
        } else {
            group& last = groups_.back();
            const char** each = last.each.load(std::memory_order_relaxed);
            if (!each && bytes && bytes == end_) {
                end_ += size;
            } else if (each) {
                each[in_group] = bytes;
            } else {
                set_apart(last, in_group, in_group, bytes);
            }
        }
        ++size_;
    }

    // The bytes of entry `index` (below size()); null for an entry of none.
    const char* operator[](std::size_t index) const {
        const group& found = groups_[index / group_size];
        const char* const* each = found.each.load(std::memory_order_acquire);
        if (each) return each[index % group_size];
        entry_index_detail::last_found& last = entry_index_detail::last;
        const char* bytes = found.first;
        std::size_t at = index - index % group_size;
        if (last.index_number == number_ && last.entry <= index && last.entry >= at) {
            bytes = last.bytes;
            at = last.entry;
        }
        for (; at < index; ++at) bytes += Measure::size(bytes);
        last = {number_, index, bytes};
        return bytes;
    }

    // Makes entry `index` (below size()) the bytes at `bytes`, as push_back keeps them.
    // Other entries may be found meanwhile on other threads. Throws std::bad_alloc when memory
    // runs out, having changed nothing.
    void set(std::size_t index, const char* bytes) {
        group& changed = groups_[index / group_size];
        const std::size_t in_group = index % group_size;
        if (const char** each = changed.each.load(std::memory_order_relaxed)) {
            each[in_group] = bytes;
            return;
        }
        const bool last_group = &changed == &groups_.back();
        const std::size_t count = last_group ? size_ - (groups_.size() - 1) * group_size : group_size;
        set_apart(changed, count, in_group, bytes);
    }

    // Keeps the first `count` entries.
    void truncate(std::size_t count) {
        if (count >= size_) return;
        groups_.resize((count + group_size - 1) / group_size);
        size_ = count;
        number_.renew();
        end_ = nullptr;
        if (count % group_size != 0 && !groups_.back().each.load(std::memory_order_relaxed)) {
            const char* last = (*this)[count - 1];
            end_ = last + Measure::size(last);
        }
    }

    void clear() { *this = entry_index(); }

private:
    struct group {
        group() = default;
        group(group&& other) noexcept
            : first(other.first), each(other.each.exchange(nullptr, std::memory_order_relaxed)) {}
        group& operator=(group&&) = delete;
        ~group() { delete[] each.load(std::memory_order_relaxed); }

        const char* first = nullptr;  // the first entry's bytes, while the group keeps no pointer per entry
        std::atomic<const char**> each{nullptr};  // the entries' bytes, one pointer each; or null
    };

    // Gives `changed`, whose first `count` entries follow each other, a pointer per entry, with
    // entry `in_group` at `bytes`.
    void set_apart(group& changed, std::size_t count, std::size_t in_group, const char* bytes) {
        const char** each = new const char*[group_size]{};
        const char* at = changed.first;
        for (std::size_t entry = 0; entry < count; ++entry) {
            each[entry] = at;
            at += Measure::size(at);
        }
        each[in_group] = bytes;
        publish(changed, each);
    }

    // Threads that find entries see the pointers filled in before the group gives them.
    static void publish(group& changed, const char** each) { changed.each.store(each, std::memory_order_release); }

    std::vector<group> groups_;  // a vector moved from is empty
    reset_by_move<std::size_t> size_;
    reset_by_move<const char*> end_;  // where the last entry's bytes end, when its group keeps no pointers
    entry_index_detail::index_number number_;
};

}  // namespace vantory::player
