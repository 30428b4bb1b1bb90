#pragma once
// The component's own implementations of the host's list interfaces: a growable list of track
// handles for the host to fill, and the mask that selects every playlist entry.
#include <cstdint>
#include <vector>

#include "host/interfaces/playlist_service.h"

namespace vantory {

// A `handle_list` over an array, so that its handles can be given back in one
// `release_handles` call. It never releases a handle itself: whoever fills it gives the
// references back (through `data()`) before it goes. Nothing here throws.
class handle_array final : public handle_list {
public:
    handle_array() = default;
    handle_array(const handle_array&) = delete;
    handle_array& operator=(const handle_array&) = delete;
    ~handle_array() = default;

    int32_t get_count() const override;
    track_handle* get_item(int32_t index) const override;
    void remove_at(int32_t index) override;
    void keep_selected(const selection_mask& mask) override;
    // Answers false, and counts a refusal, when memory cannot be had.
    bool insert_at(int32_t index, track_handle* item) override;

    // Makes room for `count` handles; answers false when memory cannot be had.
    bool reserve(int32_t count);
    // The handles in order, `get_count()` of them; valid until the list next changes.
    track_handle* const* data() const { return items_.data(); }
    // Forgets every handle without releasing it.
    void clear() { items_.clear(); }
    // Answers how many insertions were refused for want of memory.
    int32_t refused() const { return refused_; }

private:
    std::vector<track_handle*> items_;
    int32_t refused_ = 0;
};

// The mask that selects every entry.
class every_entry_mask final : public selection_mask {
public:
    bool get(int32_t) const override { return true; }
    int32_t find(bool value, int32_t start, int32_t count) const override;
};

}  // namespace vantory
