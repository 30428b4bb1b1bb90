#include <gtest/gtest.h>

#include <string>

#include "player/formatting/formatting_ahead.h"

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
    std::string text;
    for (std::size_t index = 0; index < playlist.size(); ++index) {
        ASSERT_TRUE(ahead.take(playlist, script, index, text)) << index;
        ASSERT_EQ(text, formatted(playlist, script, index)) << index;
    }
    EXPECT_FALSE(ahead.take(playlist, script, playlist.size(), text));
}

// Any call out of turn, or with another script, ends the handing out for good; stopping with
// threads waiting for room is clean.
TEST(formatting_ahead, a_call_out_of_turn_ends_it) {
    const compact_playlist playlist = numbered_playlist(30000);
    const title_format_script script = compile_title_format("%title%");
    const title_format_script other = compile_title_format("%title%");
    std::string text;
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

}  // namespace
}  // namespace vantory::player
