// The compact playlist used on several threads at once; a program of its own, so that
// scripts/sanitizers can build and run it under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "compact_playlist_support.h"
#include "player/playlist/compact_playlist.h"

namespace vantory::player {
namespace {

// Tags are given to entries on one thread while others read other entries (a race shows
// under ThreadSanitizer).
TEST(compact_playlist_threads, fields_change_while_other_entries_are_read) {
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

// Parts are made on several threads at once while the playlist's own thread appends entries of
// its own; taken in order, they read back as the entries they were made from, with more field
// names than the playlist numbers and more folders than it shares.
TEST(compact_playlist_threads, entries_made_in_parts_read_back_as_given) {
    std::vector<playlist_entry> entries = varied_entries(2000);
    for (std::size_t index = 0; index < 70000; ++index) {
        const std::string number = std::to_string(index);
        entries.push_back(make_entry("f" + number + "/a.flac", "/lists/f" + number + "/a.flac",
                                     {{"name " + std::to_string(index % 400), number}, {"title", "T"}}, 1.0));
    }
    const std::vector<playlist_entry> own = varied_entries(500);
    compact_playlist playlist;
    constexpr std::size_t part_count = 8;
    const std::size_t chunk = (entries.size() + part_count - 1) / part_count;
    std::vector<compact_playlist::part> parts;
    for (std::size_t part = 0; part < part_count; ++part) parts.emplace_back(playlist);
    const auto make_part = [&](std::size_t part) {
        for (std::size_t index = part * chunk; index < std::min(entries.size(), (part + 1) * chunk); ++index) {
            parts[part].append(entries[index]);
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t part = 0; part < part_count; ++part) threads.emplace_back(make_part, part);
    for (const playlist_entry& entry : own) playlist.append(entry);
    for (std::thread& thread : threads) thread.join();
    for (compact_playlist::part& part : parts) {
        for (std::size_t index = 0; index < part.size(); ++index) playlist.append_from(part, index);
    }
    // A part cleared and made again holds only its new entries.
    parts[0].clear();
    make_part(0);
    for (std::size_t index = 0; index < parts[0].size(); ++index) playlist.append_from(parts[0], index);

    ASSERT_EQ(playlist.size(), own.size() + entries.size() + chunk);
    for (std::size_t index = 0; index < own.size(); ++index) expect_same(own[index], playlist, index);
    for (std::size_t index = 0; index < entries.size(); ++index) expect_same(entries[index], playlist, own.size() + index);
    for (std::size_t index = 0; index < chunk; ++index) {
        expect_same(entries[index], playlist, own.size() + entries.size() + index);
    }
}

}  // namespace
}  // namespace vantory::player
