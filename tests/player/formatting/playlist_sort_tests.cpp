// The playlist sort: keys in natural order, date keys by year, stable, reversed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/formatting/playlist_sort.h"
#include "player/text/natural_order.h"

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


struct track {
    std::string artist;
    std::string date;
    std::string album;
    std::string number;
};

compact_playlist playlist_of(const std::vector<track>& tracks) {
    compact_playlist playlist;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        playlist_entry entry;
        entry.location = "/music/" + std::to_string(i) + ".flac";
        entry.resolved = entry.location;
        if (!tracks[i].artist.empty()) entry.fields.set("artist", tracks[i].artist);
        if (!tracks[i].date.empty()) entry.fields.set("date", tracks[i].date);
        entry.fields.set("album", tracks[i].album);
        entry.fields.set("tracknumber", tracks[i].number);
        playlist.append(entry);
    }
    return playlist;
}

std::vector<std::string> sorted(const std::vector<track>& tracks, const std::vector<std::string>& keys,
                                bool reverse = false, const std::string& shown = "%album% %tracknumber%") {
    compact_playlist playlist = playlist_of(tracks);
    std::vector<title_format_script> scripts;
    for (const std::string& key : keys) scripts.push_back(compile_title_format(key));
    sort_playlist(playlist, scripts, reverse);
    const title_format_script show = compile_title_format(shown);
    std::vector<std::string> lines;
    std::string scratch;
    for (std::size_t i = 0; i < playlist.size(); ++i) {
        std::string line;
        show.evaluate({playlist.view(i, scratch), 0, 0}, line);
        lines.push_back(line);
    }
    return lines;
}

const std::vector<std::string> library_recipe = {"%album artist%", "%date%", "%album%", "%discnumber%",
                                                 "%tracknumber%"};

// An album whose tracks mix 2001 and 2001-05-14 stays together, though another album of
// the artist falls between the two dates; the year decides, then the album.
TEST(playlist_sort, a_date_key_compares_by_year_so_albums_keep_together) {
    const std::vector<track> tracks = {
        {"Alpha", "2001-05-14", "Spring", "2"}, {"Alpha", "2001-03-01", "Winter", "1"},
        {"Alpha", "2001", "Spring", "1"},       {"Alpha", "1999", "Early", "10"},
        {"Alpha", "", "Undated", "1"},          {"Alpha", "1999", "Early", "9"},
    };
    EXPECT_EQ(sorted(tracks, library_recipe),
              (std::vector<std::string>{"Early 9", "Early 10", "Spring 1", "Spring 2", "Winter 1", "Undated 1"}));
    // Reversed, every key and the dates' tie-break turn round.
    EXPECT_EQ(sorted(tracks, library_recipe, true),
              (std::vector<std::string>{"Undated 1", "Winter 1", "Spring 2", "Spring 1", "Early 10", "Early 9"}));
    // Same year, same album: the whole dates break the tie the keys leave.
    EXPECT_EQ(sorted({{"A", "2001-05-14", "X", "1"}, {"A", "2001", "X", "1"}}, {"%date%"}, false, "%date%"),
              (std::vector<std::string>{"2001", "2001-05-14"}));
}

// A key with one text that is no date is compared as text, whole.
TEST(playlist_sort, a_key_with_other_texts_is_no_date_key) {
    const std::vector<track> tracks = {
        {"A", "2001-05-14", "X", "1"}, {"A", "1999", "Y", "1"}, {"A", "2001", "Z", "1"}, {"A", "around 2000", "W", "1"},
    };
    EXPECT_EQ(sorted(tracks, {"%date%", "%album%"}, false, "%date%"),
              (std::vector<std::string>{"1999", "2001", "2001-05-14", "around 2000"}));
}

// The album artist falls back to the artist; accents and case do not decide before letters;
// entries equal in every key keep their order.
TEST(playlist_sort, letters_first_and_stable) {
    if (!natural_order_folds_unicode()) GTEST_SKIP() << "this build folds ASCII letters alone (no utf8proc)";
    const std::vector<track> tracks = {
        {"Z\xC3\xA9 Carioca", "", "z", "1"}, {"\xC3\x93lafur & Co", "", "o", "1"}, {"abba", "", "a", "2"},
        {"ABBA", "", "a", "1"},            {"abba", "", "a", "3"},
    };
    EXPECT_EQ(sorted(tracks, {"%album artist%"}, false, "%artist% %tracknumber%"),
              (std::vector<std::string>{"ABBA 1", "abba 2", "abba 3", "\xC3\x93lafur & Co 1", "Z\xC3\xA9 Carioca 1"}));
}

}  // namespace
}  // namespace vantory::player
