/*
 * Checks how a handle list treats indexes: inserts clamp them, reads outside the list give null,
 * and a mask decides which entries stay. Also checks the mask that selects everything.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/interfaces/handle_array.h"

namespace vantory {
namespace {

// The list only stores pointers, so distinct addresses stand in for handles.
track_handle* fake(int n) { return reinterpret_cast<track_handle*>(std::uintptr_t(0x1000 + 16 * n)); }

std::vector<track_handle*> contents(const handle_array& list) {
    return std::vector<track_handle*>(list.data(), list.data() + list.get_count());
}

class odd_entries final : public selection_mask {
public:
    // Indexes 1, 3, 5 and so on are selected; `find` merely returns `start`.
    bool get(int32_t index) const override { return index % 2 == 1; }
    int32_t find(bool, int32_t start, int32_t) const override { return start; }
};

TEST(handle_array_test, inserts_removes_and_keeps_by_index) {
    handle_array list;
    EXPECT_TRUE(list.insert_at(0, fake(1)));
    EXPECT_TRUE(list.insert_at(99, fake(3)));  // clamped to the end
    EXPECT_TRUE(list.insert_at(-5, fake(0)));  // clamped to the start
    // The list is now 0, 1, 3, so inserting at 2 puts the new entry before the last one.
    EXPECT_TRUE(list.insert_at(2, fake(2)));
    EXPECT_EQ(contents(list), (std::vector<track_handle*>{fake(0), fake(1), fake(2), fake(3)}));
    EXPECT_EQ(list.get_item(4), nullptr);
    EXPECT_EQ(list.get_item(-1), nullptr);

    list.keep_selected(odd_entries());
    EXPECT_EQ(contents(list), (std::vector<track_handle*>{fake(1), fake(3)}));
    // Past the end, so nothing is removed; the next call then drops `fake(1)`.
    list.remove_at(7);
    list.remove_at(0);
    EXPECT_EQ(contents(list), (std::vector<track_handle*>{fake(3)}));
    // Neither clamped inserts nor the removal past the end count as refused.
    EXPECT_EQ(list.refused(), 0);
}

TEST(handle_array_test, every_entry_mask_selects_all) {
    const every_entry_mask mask;
    EXPECT_TRUE(mask.get(0));
    EXPECT_TRUE(mask.get(123456));
    EXPECT_EQ(mask.find(true, 5, 10), 5);
    EXPECT_EQ(mask.find(false, 5, 10), 15);  // none unselected
    // An empty range returns its end, here also 5, even when looking for selected entries.
    EXPECT_EQ(mask.find(true, 5, 0), 5);
}

}  // namespace
}  // namespace vantory
