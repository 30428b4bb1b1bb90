#pragma once
// Entries for the compact playlist's tests, and the check that one reads back as given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "player/playlist/compact_playlist.h"
#include "tests/support/playlist_entries.h"

namespace vantory::player {

inline void expect_same(const playlist_entry& expected, const compact_playlist& playlist, std::size_t index) {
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
inline std::vector<playlist_entry> varied_entries(std::size_t count) {
    std::vector<playlist_entry> entries;
    for (std::size_t index = 0; index < count; ++index) {
        const std::string number = std::to_string(index);
        const std::string folder = "/music/list " + std::to_string(index % 7) + "/";
        switch (index % 10) {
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
            case 5: {  // texts too long for a shared block, around the largest block (1 MiB), then long ones
                const std::size_t mebibyte = std::size_t(1) << 20;
                const std::size_t size = index == 5 ? 300000 : index == 15 ? mebibyte - 8 : index == 25 ? mebibyte + 1 : 3000;
                const std::string long_text(size, 'a');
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
            case 9: {  // 16 to 20 fields: as many as the numbers kept while sizing an entry, and more
                field_list fields;
                for (std::size_t field = 0; field < 16 + index / 10 % 5; ++field) {
                    fields.set("field " + std::to_string(field), "value " + std::to_string(field) + " of " + number);
                }
                entries.push_back(make_entry(number + ".opus", folder + number + ".opus", fields, 5.0));
                break;
            }
        }
    }
    return entries;
}

}  // namespace vantory::player
