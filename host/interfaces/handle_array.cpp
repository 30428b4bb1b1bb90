/*
 * Keeps the host's track handles as plain pointers in one contiguous vector, and supplies a mask
 * that selects everything. An index from the host is checked or clamped before it reaches the
 * vector, and removal drops pointers without touching references. A failed allocation becomes a
 * false answer instead of an exception.
 */
#include "host/interfaces/handle_array.h"

#include <cstddef>
#include <limits>

namespace vantory {

int32_t handle_array::get_count() const { return int32_t(items_.size()); }

track_handle* handle_array::get_item(int32_t index) const {
    return index >= 0 && index < get_count() ? items_[std::size_t(index)] : nullptr;
}

void handle_array::remove_at(int32_t index) {
    if (index >= 0 && index < get_count()) items_.erase(items_.begin() + index);
}

void handle_array::keep_selected(const selection_mask& mask) {
    std::size_t kept = 0;
    for (std::size_t index = 0; index < items_.size(); ++index) {
        // Compacts in place: `kept` never passes `index`, so no unread handle is overwritten.
        // Selecting 1 and 3 of four moves them to 0 and 1.
        if (mask.get(int32_t(index))) items_[kept++] = items_[index];
    }
    items_.resize(kept);
}

bool handle_array::insert_at(int32_t index, track_handle* item) {
    const int32_t count = get_count();
    if (count < std::numeric_limits<int32_t>::max()) {
        if (index < 0) index = 0;
        if (index > count) index = count;
        try {
            items_.insert(items_.begin() + index, item);
            return true;
        } catch (...) {
        }
    }
    ++refused_;
    return false;
}

bool handle_array::reserve(int32_t count) {
    try {
        if (count > 0) items_.reserve(std::size_t(count));
        return true;
    } catch (...) {
        return false;
    }
}

int32_t every_entry_mask::find(bool value, int32_t start, int32_t count) const {
    if (value && count > 0) return start;
    // Sums in 64 bits: start 2147483640 with count 10 would overflow, and is capped at 2147483647.
    const int64_t end = int64_t(start) + (count > 0 ? count : 0);
    return end > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(end);
}

}  // namespace vantory
