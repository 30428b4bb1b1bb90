#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "player/formatting/formatting_ahead.h"
#include "player/formatting/title_formatting.h"
#include "player/threads/thread_start.h"

namespace vantory::player {
namespace {

compact_playlist numbered_playlist(std::size_t count) {
    compact_playlist playlist;
    for (std::size_t index = 0; index < count; ++index) {
        playlist_entry entry;
        entry.location = "http://example.com/" + std::to_string(index);
        entry.resolved = entry.location;
        if (index % 3 != 0) entry.fields.set("title", "Title " + std::to_string(index));
        playlist.append(entry);
    }
    return playlist;
}

std::string formatted(const compact_playlist& playlist, const title_format_script& script, std::size_t index) {
    std::string scratch;
    std::string text;
    script.evaluate({playlist.view(index, scratch), int32_t(index + 1), int32_t(playlist.size())}, text);
    return text;
}

// Entries handed out in turn are those one thread makes, across block and slot boundaries and
// to the last, short block.
TEST(formatting_ahead, hands_out_each_entry_as_one_thread_formats_it) {
    const compact_playlist playlist = numbered_playlist(40000);
    const title_format_script script = compile_title_format("$if2(%title%,%_filename%) %list_index%/%list_total%");
    formatting_ahead ahead(playlist, script, 3);
    std::string_view text;
    for (std::size_t index = 0; index < playlist.size(); ++index) {
        ASSERT_TRUE(ahead.take(playlist, script, index, text)) << index;
        ASSERT_EQ(text, formatted(playlist, script, index)) << index;
    }
    EXPECT_FALSE(ahead.take(playlist, script, playlist.size(), text));
}

// Playlists of a block and a few entries either side of one, two and more, and either side of
// the lengths where blocks grow (from 128 entries up to 1024), each handed out to the last
// entry and no further.
TEST(formatting_ahead, playlists_around_a_block_are_handed_out_whole) {
    const title_format_script script = compile_title_format("%title% %list_index%/%list_total%");
    for (const std::size_t count : {std::size_t(1), std::size_t(127), std::size_t(128), std::size_t(129),
                                    std::size_t(1023), std::size_t(1024), std::size_t(1025), std::size_t(2048),
                                    std::size_t(3 * 1024 + 1), std::size_t(8191), std::size_t(8192),
                                    std::size_t(10000), std::size_t(32767), std::size_t(32768),
                                    std::size_t(32769), std::size_t(65536)}) {
        const compact_playlist playlist = numbered_playlist(count);
        formatting_ahead ahead(playlist, script, 3);
        std::string_view text;
        for (std::size_t index = 0; index < count; ++index) {
            ASSERT_TRUE(ahead.take(playlist, script, index, text)) << count << " entries, entry " << index;
            ASSERT_EQ(text, formatted(playlist, script, index)) << count << " entries, entry " << index;
        }
        EXPECT_FALSE(ahead.take(playlist, script, count, text)) << count;
    }
}

// Any call out of turn, or with another script, ends the handing out for good; stopping with
// threads waiting for room is clean.
TEST(formatting_ahead, a_call_out_of_turn_ends_it) {
    const compact_playlist playlist = numbered_playlist(30000);
    const title_format_script script = compile_title_format("%title%");
    const title_format_script other = compile_title_format("%title%");
    std::string_view text;
    const struct {
        std::size_t index;
        const title_format_script* script;
    } breaks[] = {{5, &script}, {2047, &script}, {3000, &other}};
    for (const auto& broken : breaks) {
        formatting_ahead ahead(playlist, script, 4);
        for (std::size_t index = 0; index < 3000; ++index) ASSERT_TRUE(ahead.take(playlist, script, index, text));
        EXPECT_FALSE(ahead.take(playlist, *broken.script, broken.index, text)) << broken.index;
        EXPECT_FALSE(ahead.take(playlist, script, 3000, text)) << broken.index;
    }
}

// When the system starts fewer threads than asked for, or none (no memory or threads left),
// the entries handed out are still every one of them, as one thread formats them.
TEST(formatting_ahead, threads_that_cannot_be_started_change_nothing) {
    const compact_playlist playlist = numbered_playlist(20000);
    const title_format_script script = compile_title_format("%title% %list_index%");
    for (const int starts : {0, 1, 2}) {
        fail_thread_starts_after(starts);
        formatting_ahead ahead(playlist, script, 4);
        fail_thread_starts_after(-1);
        std::string_view text;
        std::size_t index = 0;
        for (; index < playlist.size() && ahead.take(playlist, script, index, text); ++index) {
            ASSERT_EQ(text, formatted(playlist, script, index)) << starts << " threads, entry " << index;
        }
        // With no thread at all nothing is handed out: the caller formats every entry itself.
        EXPECT_EQ(index, starts == 0 ? 0 : playlist.size()) << starts << " threads";
    }
}

// The playlist's formatter given up in the middle of an export (a failed write, the end of
// the run) stops the threads before the scripts they evaluate go (under AddressSanitizer a
// thread still at work is a use after free). Thread starts failing on the way fall back to
// formatting on the calling thread, with the same texts.
TEST(title_formatting, giving_up_the_formatter_midway_stops_its_threads_first) {
    const char* const spec = "$upper(%title%) $len(%title%) %list_index%";
    const title_format_script script = compile_title_format(spec);
    for (const int starts : {-1, 0, 2}) {
        reference_ledger ledger;
        playlist_host_service playlist(ledger);
        playlist.entries = numbered_playlist(50000);
        use_title_formatting(playlist, compile_title_format("%title%"), 4);
        fail_thread_starts_after(starts);
        entry_text text;
        for (std::size_t index = 0; index < 1500; ++index) {
            text.start();
            ASSERT_TRUE(playlist.formatter(playlist.entries, int32_t(index), spec, text));
            ASSERT_EQ(text.text(), formatted(playlist.entries, script, index)) << starts << ", entry " << index;
        }
        fail_thread_starts_after(-1);
        playlist.formatter = nullptr;
    }
}

}  // namespace
}  // namespace vantory::player
