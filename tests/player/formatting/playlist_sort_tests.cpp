#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/formatting/playlist_sort.h"

namespace vantory::player {
namespace {

// The order of `playlist` as the numbers in its titles.
std::vector<int> numbers_of(const compact_playlist& playlist) {
    std::vector<int> numbers;
    for (std::size_t index = 0; index < playlist.size(); ++index) {
        numbers.push_back(std::stoi(std::string(*playlist.entry(index).fields.find("title"))));
    }
    return numbers;
}

// Long runs of equal keys keep the playlist's order, forwards and reversed: 40 ties a group is
// past what a sort handles by insertion alone, where an unstable sort still looks stable.
TEST(playlist_sort, long_runs_of_equal_keys_keep_their_order) {
    const char* const albums[] = {"B", "A", "C"};
    const std::vector<title_format_script> keys = {compile_title_format("%album%")};
    for (const bool reverse : {false, true}) {
        compact_playlist sorted;
        for (int index = 0; index < 120; ++index) {
            playlist_entry entry;
            entry.location = "/music/" + std::to_string(index) + ".flac";
            entry.fields.set("album", albums[index % 3]);
            entry.fields.set("title", std::to_string(index));
            sorted.append(entry);
        }
        sort_playlist(sorted, keys, reverse);
        std::vector<int> expected;
        for (const int group : reverse ? std::vector<int>{2, 0, 1} : std::vector<int>{1, 0, 2}) {
            for (int index = group; index < 120; index += 3) expected.push_back(index);
        }
        EXPECT_EQ(numbers_of(sorted), expected) << (reverse ? "reversed" : "forwards");
    }
}

}  // namespace
}  // namespace vantory::player
