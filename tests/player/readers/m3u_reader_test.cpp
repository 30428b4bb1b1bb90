// M3U and M3U8 playlists, read through the loader and dumped as text.
#include <gtest/gtest.h>

#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::load_and_dump;
using testing::temp_folder;

// #PLAYLIST names the whole playlist, #EXTGRP the entry's group, and an #EXTART that the
// #EXTINF text starts with keeps an artist holding " - " apart from its title.
TEST(m3u_reader, playlist_title_grouping_and_named_artist) {
    temp_folder folder;
    // "Simon - Garfunkel" opens the first #EXTINF text, so the rest, "The Boxer", is the title.
    // "Other" does not open "Plain - Title", so that text is split at " - " as usual and #EXTART
    // then replaces "Plain".
    const std::string list = folder.write("list.m3u8", R"(#EXTM3U
#PLAYLIST: Road Trip
#EXTINF:10,Simon - Garfunkel - The Boxer
#EXTART:Simon - Garfunkel
#EXTGRP:Folk
a.flac
#EXTINF:11,Plain - Title
#EXTART:Other
b.flac
)");
    // #EXTGRP applies to the next location alone, so b.flac has no grouping, while the playlist
    // title reaches both entries.
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(#1 a.flac
  resolved $DIR/a.flac
  length 10
  artist Simon - Garfunkel
  grouping Folk
  playlist title Road Trip
  title The Boxer
#2 b.flac
  resolved $DIR/b.flac
  length 11
  artist Other
  playlist title Road Trip
  title Title
)");
}

TEST(m3u_reader, extended_playlist) {
    temp_folder folder;
    // The number ends at the first comma, so "1,1,000 Miles" is length 1 and title "1,000 Miles";
    // a comma inside a quoted attribute, as in "News, late", does not end the attributes. Artist
    // and title part at the first " - " with its spaces, which leaves "Jay-Z" and "Twenty-One"
    // whole and keeps a later " - " in the title.
    const std::string list = folder.write("list.m3u", R"(#EXTM3U
# a comment, then a blank line

#EXTINF:61.25,Alpha - First
a.flac
#extinf:-1 tvg-name="News, late" group-title="Radio",AC/DC - Back in Black - Live, 1991
http://radio.example/stream
#EXTINF:0,Only A Title
sub/../b.mp3
#EXTINF:abc,
/abs/c.ogg
#EXTALB:The Album
#EXTART:The Artist
#EXTINF:12 ,Guess - Song
	d.mp3  
e.mp3
#EXTINF:3.5e1
f.mp3
#EXTINF:1,1,000 Miles
g.mp3
#EXTINF:2,Jay-Z - Song
h.mp3
#EXTINF:3,Guns N' Roses - Sweet Child o' Mine - Live
i.mp3
#EXTINF:4,Twenty-One
j.mp3
#EXTINF:5,Dangling
)");
    // Directives are used up by the location that follows: e.mp3, right after the fully described
    // d.mp3, has no fields. For d.mp3 the #EXTART line wins over the "Guess" of its #EXTINF. The
    // values -1, 0 and abc give no length and no warning, while 3.5e1 is read as 35.
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(#1 a.flac
  resolved $DIR/a.flac
  length 61.25
  artist Alpha
  title First
#2 http://radio.example/stream
  resolved http://radio.example/stream
  artist AC/DC
  title Back in Black - Live, 1991
#3 sub/../b.mp3
  resolved $DIR/b.mp3
  title Only A Title
#4 /abs/c.ogg
  resolved /abs/c.ogg
#5 d.mp3
  resolved $DIR/d.mp3
  length 12
  album The Album
  artist The Artist
  title Song
#6 e.mp3
  resolved $DIR/e.mp3
#7 f.mp3
  resolved $DIR/f.mp3
  length 35
#8 g.mp3
  resolved $DIR/g.mp3
  length 1
  title 1,000 Miles
#9 h.mp3
  resolved $DIR/h.mp3
  length 2
  artist Jay-Z
  title Song
#10 i.mp3
  resolved $DIR/i.mp3
  length 3
  artist Guns N' Roses
  title Sweet Child o' Mine - Live
#11 j.mp3
  resolved $DIR/j.mp3
  length 4
  title Twenty-One
warning $DIR/list.m3u:27: directives ignored: no location follows them
)");
}

TEST(m3u_reader, plain_list_with_every_line_end) {
    temp_folder folder;
    // The line ends are CRLF, a lone CR, LF and none at all, and the upper-case suffix must still
    // be taken for M3U.
    const std::string list = folder.write("LIST.M3U", "one.mp3\r\ntwo.mp3\rthree.mp3\nfour.mp3");
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(#1 one.mp3
  resolved $DIR/one.mp3
#2 two.mp3
  resolved $DIR/two.mp3
#3 three.mp3
  resolved $DIR/three.mp3
#4 four.mp3
  resolved $DIR/four.mp3
)");
}

TEST(m3u_reader, odd_directives_draw_warnings) {
    temp_folder folder;
    const std::string list = folder.write("live.m3u8", R"(#EXTM3U
#EXT-X-TARGETDURATION:10
#EXTINF:10,First guess
#EXTINF:9.5,
segment1.ts
#EXT-X-ENDLIST
file:///media/%00evil.mp3
)");
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(#1 segment1.ts
  resolved $DIR/segment1.ts
  length 9.5
warning $DIR/live.m3u8:2: #EXT-X- directive: this is a streaming manifest, not a playlist; its segments are read as entries
warning $DIR/live.m3u8:3: #EXTINF ignored: another #EXTINF follows before any location
warning $DIR/live.m3u8:7: entry skipped: the file URL holds %00
)");
}

TEST(m3u_reader, long_playlists_are_read_whole) {
    // Long enough to be mapped rather than read: once clean, so that it is read where it lies,
    // and once with a byte to replace, so that a decoded copy is read instead.
    temp_folder folder;
    const struct {
        const char* name;
        std::string last_title;
        std::string expected_title;
        std::size_t warnings;
    } cases[] = {
        {"clean.m3u8", "Last", "Last", 0},
        {"repaired.m3u8", "Last\xFF", "Last\xEF\xBF\xBD", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The loop writes entries 1 to 2999 and the last one is added by hand, making 3000.
        const std::size_t count = 3000;
        std::string text = "\xEF\xBB\xBF#EXTM3U\n";
        for (std::size_t number = 1; number < count; ++number) {
            const std::string n = std::to_string(number);
            text += "#EXTINF:" + n + ",Artist " + n + " - Title " + n + "\nmusic/" + n + ".flac\n";
        }
        // The bad byte sits in the final title, so the repair has to reach the end of the text.
        // The last location has no line end.
        text += "#EXTINF:7," + row.last_title + "\r\nlast.flac";
        // Guards the premise of the test: a shorter text might not take the path for long files.
        ASSERT_GT(text.size(), std::size_t(64) << 10);
        const testing::load_result result = testing::load({folder.write(row.name, text)});
        ASSERT_EQ(result.entries.size(), count);
        const playlist_entry& first = result.entries.front();
        EXPECT_EQ(first.location, "music/1.flac");
        EXPECT_EQ(first.fields.at("artist"), "Artist 1");
        EXPECT_EQ(first.length, 1);
        const playlist_entry& last = result.entries.back();
        EXPECT_EQ(last.resolved, folder / "last.flac");
        EXPECT_EQ(last.fields.at("title"), row.expected_title);
        // Besides one warning for each file, none of which exists.
        EXPECT_EQ(result.report.items().size(), count + row.warnings);
    }
}

}  // namespace
}  // namespace vantory::player
