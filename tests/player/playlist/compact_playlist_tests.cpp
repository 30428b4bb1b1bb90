/*
 * Checks that a compact_playlist gives back each entry as it was given, through appends, changes,
 * removals, cuts and a move. Most tests keep a plain vector of playlist_entry beside the playlist,
 * make the same change to both, and compare them by index with expect_same. The comparison runs
 * after a whole batch of writes, so a write that spoils an earlier entry shows as well as one that
 * goes wrong itself. Two tests go past the limits on numbered field names and shared folders, and
 * the lengths test compares bits instead of values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "compact_playlist_support.h"
#include "player/playlist/compact_playlist.h"

namespace vantory::player {
namespace {

TEST(compact_playlist, keeps_every_entry_as_it_was_given) {
    // 2000 entries run through each of the ten cases 200 times; the texts of 300000 characters and
    // of about 1 MiB come once each, at indexes 5, 15 and 25.
    const std::vector<playlist_entry> entries = varied_entries(100000 / 50);
    compact_playlist playlist;
    for (const playlist_entry& entry : entries) playlist.append(entry);
    ASSERT_EQ(playlist.size(), entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);
}

TEST(compact_playlist, a_hundred_thousand_short_entries_read_back_the_same) {
    compact_playlist playlist;
    std::vector<playlist_entry> entries;
    for (std::size_t index = 0; index < 100000; ++index) {
        const std::string number = std::to_string(index);
        entries.push_back(make_entry("music/" + std::to_string(index % 100) + "/track " + number + ".flac",
                                     "/home/me/lists/music/" + std::to_string(index % 100) + "/track " + number + ".flac",
                                     {{"artist", "Artist " + std::to_string(index % 997)}, {"title", "Title number " + number}},
                                     double(60 + index % 540)));
        playlist.append(entries.back());
    }
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);
}

TEST(compact_playlist, changes_touch_only_their_entry) {
    // Twelve entries give each case once, then the first two again. Setting "title" therefore
    // replaces a value in some entries, such as 0 and 2, and adds a field to others, such as 4,
    // which had none.
    std::vector<playlist_entry> entries = varied_entries(12);
    compact_playlist playlist;
    for (const playlist_entry& entry : entries) playlist.append(entry);

    for (std::size_t index = 0; index < entries.size(); ++index) {
        entries[index].fields.set("title", "Tagged " + std::to_string(index));
        playlist.set_field(index, "title", "Tagged " + std::to_string(index));
    }
    playlist.set_length(3, 42.0);
    entries[3].length = 42.0;
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);

    // The indexes are those before the removal: the first entry, two neighbours and the last. The
    // vector is erased from the back so that the lower indexes still hold; eight entries remain.
    playlist.remove({0, 4, 5, 11});
    entries.erase(entries.begin() + 11);
    entries.erase(entries.begin() + 4, entries.begin() + 6);
    entries.erase(entries.begin());
    ASSERT_EQ(playlist.size(), entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);

    playlist.truncate(3);
    ASSERT_EQ(playlist.size(), 3u);
    // The vector still has eight entries, so the loop stops at the playlist's three: those first
    // at 1, 2 and 3, the last with its length of 42.
    for (std::size_t index = 0; index < 3; ++index) expect_same(entries[index], playlist, index);
    playlist.append_empty(2);
    // Three entries and two empty ones make five, so index 4 is the last empty one.
    expect_same(playlist_entry(), playlist, 4);
    playlist.clear();
    EXPECT_TRUE(playlist.empty());
}

// A length is kept in as few bytes as it needs; every double reads back bit for bit, whether
// given with the entry or set later, and setting one that needs more or fewer bytes changes no
// other entry.
TEST(compact_playlist, lengths_read_back_bit_for_bit) {
    const double lengths[] = {
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0, 1.0, 127.0,
        128.0, 123.5, -3.0, 9007199254740991.0, 9007199254740992.0, 1e300, std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
    };
    // Comparing with == would not do: 0.0 equals -0.0, and a NaN differs even from itself.
    const auto bits = [](double value) {
        uint64_t out;
        std::memcpy(&out, &value, sizeof out);
        return out;
    };
    compact_playlist playlist;
    // The first 15 entries have no text and the next 15 do, so index % 15 gives an entry's length
    // in either half.
    for (const bool with_text : {false, true}) {
        for (const double length : lengths) {
            playlist.append(with_text ? make_entry("a.flac", "/m/a.flac", {{"title", "A"}}, length)
                                      : make_entry("", "", {}, length));
        }
    }
    const std::size_t count = playlist.size();
    for (std::size_t index = 0; index < count; ++index) {
        EXPECT_EQ(bits(playlist.length(index)), bits(lengths[index % std::size(lengths)])) << index;
    }
    // Each entry's length set to the one after it in the table, then read back with the others.
    for (std::size_t index = 0; index < count; ++index) {
        playlist.set_length(index, lengths[(index + 1) % std::size(lengths)]);
        for (std::size_t other = 0; other < count; ++other) {
            // Entries up to `index` have already moved on by one and the later ones have not. With
            // index 2, entry 2 expects lengths[3] and entry 3 still expects lengths[3]; entry 14,
            // once set, wraps round to lengths[0].
            const double expected = lengths[(other + (other <= index ? 1 : 0)) % std::size(lengths)];
            ASSERT_EQ(bits(playlist.length(other)), bits(expected)) << index << " " << other;
        }
        std::string scratch;
        EXPECT_EQ(bits(playlist.view(index, scratch).length), bits(playlist.length(index)));
        // The second half has text, which must survive its entry's length taking more or fewer
        // bytes.
        if (index >= count / 2) {
            EXPECT_EQ(playlist.location(index), "a.flac");
        }
    }
}

// The playlist numbers at most 255 field names; the names past those are kept in the entries.
TEST(compact_playlist, more_field_names_than_it_numbers_read_back_the_same) {
    compact_playlist playlist;
    std::vector<playlist_entry> entries;
    for (std::size_t index = 0; index < 600; ++index) {
        // Each entry after the first brings a new name and repeats an older one: entry 400 has
        // "name 400" beside "name 200", so names from both sides of the limit meet in one entry.
        // In entry 0 both names are "name 0", and the later, empty value wins.
        field_list fields{{"name " + std::to_string(index), "value " + std::to_string(index)},
                          {"name " + std::to_string(index / 2), std::string(index, 'v')},
                          {"title", "T"}};
        entries.push_back(make_entry("a/" + std::to_string(index), "/b/a/" + std::to_string(index), fields, 1.0));
        playlist.append(entries.back());
    }
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);
    // Every seventh entry has its whole field list replaced, with a name first seen after the
    // limit was passed; the others must stay as they were.
    for (std::size_t index = 0; index < entries.size(); index += 7) {
        entries[index].fields.set("name new " + std::to_string(index), "new");
        playlist.set_fields(index, entries[index].fields);
    }
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);
}

// The playlist shares at most 65536 folders: a location in a folder past those is kept whole,
// while the folders already shared stay shared.
TEST(compact_playlist, more_folders_than_it_shares_read_back_the_same) {
    compact_playlist playlist;
    std::vector<playlist_entry> entries;
    for (std::size_t index = 0; index < 80000; ++index) {
        // Every 16th entry goes to folder f0 or f16 in turn and the rest have a folder each: 75000
        // + 2 folders, more than can be shared. The two common ones keep coming back after the
        // limit is passed.
        const std::string folder = "f" + std::to_string(index % 16 == 0 ? index % 32 : index) + "/";
        entries.push_back(make_entry(folder + "a.flac", "/lists/" + folder + "a.flac", {}, 1.0));
        playlist.append(entries.back());
    }
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);
}

// A playlist moved from keeps nothing of what it and its parts wrote in: entries appended to it
// afterwards, alone or made in parts, are written apart from those of the playlist it was moved
// into, and every entry reads back as given.
TEST(compact_playlist, a_playlist_moved_from_writes_apart_from_the_one_it_was_moved_into) {
    const std::vector<playlist_entry> entries = varied_entries(600);
    // Writes the first half of the range directly and the second through a part, so both ways of
    // writing are used before and after the move.
    const auto fill = [&](compact_playlist& playlist, std::size_t first, std::size_t end) {
        const std::size_t middle = first + (end - first) / 2;
        for (std::size_t index = first; index < middle; ++index) playlist.append(entries[index]);
        compact_playlist::part part(playlist);
        for (std::size_t index = middle; index < end; ++index) part.append(entries[index]);
        for (std::size_t index = 0; index < part.size(); ++index) playlist.append_from(part, index);
    };
    compact_playlist moved_from;
    fill(moved_from, 0, 200);
    compact_playlist moved_into(std::move(moved_from));
    // Both playlists are written to after the move, so if they still shared a place to write, one
    // would spoil the other's entries.
    fill(moved_from, 200, 400);
    fill(moved_into, 400, 600);
    ASSERT_EQ(moved_from.size(), 200u);
    ASSERT_EQ(moved_into.size(), 400u);
    for (std::size_t index = 0; index < 200; ++index) expect_same(entries[200 + index], moved_from, index);
    for (std::size_t index = 0; index < 400; ++index) {
        // The playlist moved into holds entries 0 to 199 and then 400 to 599, so its index 200 is
        // entry 400.
        expect_same(entries[index < 200 ? index : 200 + index], moved_into, index);
    }
}

}  // namespace
}  // namespace vantory::player
