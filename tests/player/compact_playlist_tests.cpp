#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "player/compact_playlist.h"

namespace vantory::player {
namespace {

playlist_entry make_entry(std::string location, std::string resolved, field_list fields, double length) {
    playlist_entry entry;
    entry.location = std::move(location);
    entry.resolved = std::move(resolved);
    entry.fields = std::move(fields);
    entry.length = length;
    return entry;
}

void expect_same(const playlist_entry& expected, const compact_playlist& playlist, std::size_t index) {
    const playlist_entry copy = playlist.entry(index);
    EXPECT_EQ(copy.location, expected.location) << index;
    EXPECT_EQ(copy.resolved, expected.resolved) << index;
    EXPECT_EQ(copy.fields, expected.fields) << index;
    EXPECT_EQ(std::isnan(copy.length), std::isnan(expected.length)) << index;
    if (!std::isnan(expected.length)) {
        EXPECT_EQ(copy.length, expected.length) << index;
    }
    std::string scratch;
    const entry_view view = playlist.view(index, scratch);
    EXPECT_EQ(view.location, expected.location) << index;
    EXPECT_EQ(view.resolved, expected.resolved) << index;
    std::string location_scratch;
    EXPECT_EQ(playlist.location(index, location_scratch), expected.location) << index;
    EXPECT_EQ(playlist.location(index), expected.location) << index;
    EXPECT_EQ(playlist.resolved(index), expected.resolved) << index;
    for (const auto& [name, value] : expected.fields) EXPECT_EQ(view.find_field(name), value) << index;
    EXPECT_FALSE(view.find_field("no such field")) << index;
}

// Every way a location and its resolved path relate, over many entries and blocks.
std::vector<playlist_entry> varied_entries(std::size_t count) {
    std::vector<playlist_entry> entries;
    for (std::size_t index = 0; index < count; ++index) {
        const std::string number = std::to_string(index);
        const std::string folder = "/music/list " + std::to_string(index % 7) + "/";
        switch (index % 9) {
            case 0:  // relative: the playlist's folder, then the location
                entries.push_back(make_entry("disc/" + number + ".flac", folder + "disc/" + number + ".flac",
                                             {{"artist", "Artist " + number}, {"title", "Title"}}, double(index)));
                break;
            case 1:  // absolute: the same text twice
                entries.push_back(make_entry(folder + number + ".mp3", folder + number + ".mp3", {}, 1.5));
                break;
            case 2:  // cleaned: the resolved path ends otherwise
                entries.push_back(make_entry("../up/./" + number + ".ogg", "/music/up/" + number + ".ogg",
                                             {{"title", "Up " + number}}, std::nan("")));
                break;
            case 3:  // a URL, no resolved path, no location
                entries.push_back(make_entry("http://host/" + number, "", {{"x", ""}}, 3.0));
                break;
            case 4:
                entries.push_back(make_entry("", "", {}, std::nan("")));
                break;
            case 5: {  // once a text too long for a shared block, then long ones
                const std::string long_text(index == 5 ? 300000 : 3000, 'a');
                entries.push_back(make_entry(long_text + number, "/x/" + long_text + number,
                                             {{"comment", long_text}}, 9.0));
                break;
            }
            case 6:  // a file name alone, in the playlist's folder
                entries.push_back(make_entry(number + ".wav", folder + number + ".wav", {{"title", "Here"}}, 2.0));
                break;
            case 7:  // written with backslashes: the resolved path ends otherwise
                entries.push_back(make_entry("disc\\" + number + ".wma", folder + "disc/" + number + ".wma", {}, 4.0));
                break;
            case 8:  // a folder alone
                entries.push_back(make_entry("disc/" + number + "/", folder + "disc/" + number, {}, std::nan("")));
                break;
        }
    }
    return entries;
}

TEST(compact_playlist, keeps_every_entry_as_it_was_given) {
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

    playlist.remove({0, 4, 5, 11});
    entries.erase(entries.begin() + 11);
    entries.erase(entries.begin() + 4, entries.begin() + 6);
    entries.erase(entries.begin());
    ASSERT_EQ(playlist.size(), entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);

    playlist.truncate(3);
    ASSERT_EQ(playlist.size(), 3u);
    for (std::size_t index = 0; index < 3; ++index) expect_same(entries[index], playlist, index);
    playlist.append_empty(2);
    expect_same(playlist_entry(), playlist, 4);
    playlist.clear();
    EXPECT_TRUE(playlist.empty());
}

// The playlist numbers at most 255 field names; the names past those are kept in the entries.
TEST(compact_playlist, more_field_names_than_it_numbers_read_back_the_same) {
    compact_playlist playlist;
    std::vector<playlist_entry> entries;
    for (std::size_t index = 0; index < 600; ++index) {
        field_list fields{{"name " + std::to_string(index), "value " + std::to_string(index)},
                          {"name " + std::to_string(index / 2), std::string(index, 'v')},
                          {"title", "T"}};
        entries.push_back(make_entry("a/" + std::to_string(index), "/b/a/" + std::to_string(index), fields, 1.0));
        playlist.append(entries.back());
    }
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);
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
        const std::string folder = "f" + std::to_string(index % 16 == 0 ? index % 32 : index) + "/";
        entries.push_back(make_entry(folder + "a.flac", "/lists/" + folder + "a.flac", {}, 1.0));
        playlist.append(entries.back());
    }
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, index);
}

// Tags are given to entries on one thread while others read other entries (a race shows
// under ThreadSanitizer).
TEST(compact_playlist, fields_change_while_other_entries_are_read) {
    const std::vector<playlist_entry> entries = varied_entries(400);
    compact_playlist playlist;
    for (const playlist_entry& entry : entries) playlist.append(entry);
    std::thread reader([&] {
        std::string scratch;
        for (int round = 0; round < 20; ++round) {
            for (std::size_t index = 1; index < entries.size(); index += 2) {
                const entry_view view = playlist.view(index, scratch);
                EXPECT_EQ(view.location, entries[index].location);
                EXPECT_EQ(view.find_field("title"), entries[index].find_field("title"));
            }
        }
    });
    for (std::size_t index = 0; index < entries.size(); index += 2) {
        field_list fields = playlist.fields(index);
        fields.set("tag " + std::to_string(index % 300), "new");
        playlist.set_fields(index, fields);
    }
    reader.join();
    std::string scratch;
    for (std::size_t index = 0; index < entries.size(); index += 2) {
        EXPECT_EQ(playlist.view(index, scratch).find_field("tag " + std::to_string(index % 300)), "new");
    }
}

}  // namespace
}  // namespace vantory::player
