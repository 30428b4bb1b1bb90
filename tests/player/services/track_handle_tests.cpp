// The handles of one get_items live in one block: each is released on its own, in any order,
// and the block goes with the last one.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "player/services/playlist_services.h"

namespace vantory::player {
namespace {

// A list that keeps what it is given, or refuses every `refuse_every`-th insert.
class vector_list final : public handle_list {
public:
    int32_t get_count() const override { return int32_t(items.size()); }
    track_handle* get_item(int32_t index) const override { return items.at(size_t(index)); }
    void remove_at(int32_t index) override { items.erase(items.begin() + index); }
    void keep_selected(const selection_mask&) override {}
    bool insert_at(int32_t index, track_handle* item) override {
        if (refuse_every > 0 && ++inserts % refuse_every == 0) return false;
        items.insert(items.begin() + index, item);
        return true;
    }
    std::vector<track_handle*> items;
    int refuse_every = 0;
    int inserts = 0;
};

class every_third final : public selection_mask {
public:
    bool get(int32_t index) const override { return index % 3 == 0; }
    int32_t find(bool value, int32_t start, int32_t count) const override {
        for (int32_t index = start; index < start + count; ++index) {
            if (get(index) == value) return index;
        }
        return start + count;
    }
};

TEST(track_handles, are_released_one_by_one_in_any_order) {
    for (const int refuse_every : {0, 4, 1}) {
        reference_ledger ledger;
        auto* playlist = new playlist_host_service(ledger);
        playlist->observed.log_calls = false;
        for (int index = 0; index < 1000; ++index) {
            playlist_entry entry;
            entry.length = index;
            playlist->entries.append(entry);
        }
        vector_list list;
        list.refuse_every = refuse_every;
        playlist->get_items(list, every_third());
        // The first refused insert ends the list: it stays short, and the failure is reported.
        const size_t expected = refuse_every == 1 ? 0 : refuse_every == 4 ? 3 : 334;
        ASSERT_EQ(list.items.size(), expected) << refuse_every;
        EXPECT_EQ(ledger.outstanding(), int64_t(expected));
        if (!list.items.empty()) {
            track_handle* first = list.items.front();
            first->lock_info();
            EXPECT_EQ(first->get_info(0)->get_length(), 0.0);
            first->unlock_info();
        }
        // Odd ones first, from the back, then the even ones: the block stays until the last.
        std::vector<track_handle*> order;
        for (size_t index = list.items.size(); index-- > 0;) {
            if (index % 2 == 1) order.push_back(list.items[index]);
        }
        for (size_t index = 0; index < list.items.size(); index += 2) order.push_back(list.items[index]);
        for (size_t done = 0; done < order.size(); ++done) {
            track_handle* last = order.back();
            last->lock_info();
            EXPECT_TRUE(last->get_info(0) != nullptr);  // still there while others go
            last->unlock_info();
            order[done]->release();
        }
        EXPECT_EQ(ledger.outstanding(), 0);
        playlist->release_own();
    }
}

// A handle given more references answers its count at each step, and its block outlives the
// others' until its last reference goes.
TEST(track_handles, count_every_reference_they_are_given) {
    reference_ledger ledger;
    auto* playlist = new playlist_host_service(ledger);
    for (int index = 0; index < 600; ++index) {  // more than a chunk of handles
        playlist_entry entry;
        entry.length = index;
        playlist->entries.append(entry);
    }
    vector_list list;
    playlist->get_items(list, every_third());
    ASSERT_EQ(list.items.size(), 200u);
    track_handle* kept = list.items[150];
    EXPECT_EQ(kept->add_ref(), 2);
    EXPECT_EQ(kept->add_ref(), 3);
    EXPECT_EQ(list.items[151]->add_ref(), 2);
    EXPECT_EQ(list.items[151]->release(), 1);
    EXPECT_EQ(kept->release(), 2);
    for (track_handle* handle : list.items) EXPECT_EQ(handle->release(), handle == kept ? 1 : 0);
    EXPECT_EQ(ledger.outstanding(), 1);
    kept->lock_info();
    EXPECT_EQ(kept->get_info(0)->get_length(), 450.0);  // the entry of handle 150
    kept->unlock_info();

    // Many locked at once, each twice: each answers its own length until its last unlock.
    vector_list more;
    playlist->get_items(more, every_third());
    std::vector<const track_info*> infos;
    for (size_t index = 0; index < 20; ++index) {
        more.items[index]->lock_info();
        more.items[index]->lock_info();
        infos.push_back(more.items[index]->get_info(0));
    }
    for (size_t index = 0; index < 20; ++index) more.items[index]->unlock_info();
    for (size_t index = 0; index < 20; ++index) {
        EXPECT_EQ(infos[index]->get_length(), double(3 * index)) << index;
        more.items[index]->unlock_info();
    }
    EXPECT_EQ(playlist->observed.info_reads_outside_lock, 0);
    EXPECT_EQ(more.items[1]->get_info(0)->get_length(), 3.0);  // read outside a lock: seen
    EXPECT_EQ(playlist->observed.info_reads_outside_lock, 1);
    playlist->observed.info_reads_outside_lock = 0;
    for (track_handle* handle : more.items) handle->release();
    EXPECT_EQ(kept->release(), 0);
    EXPECT_EQ(ledger.outstanding(), 0);
    EXPECT_EQ(playlist->observed.info_reads_outside_lock, 0);
    playlist->release_own();
}

}  // namespace
}  // namespace vantory::player
