// A large M3U read in parts on several threads, against the same file read on one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::load_and_dump;
using testing::temp_folder;

// A playlist of several megabytes is read in parts on several threads: the entries and the
// messages must be those of a read from front to back, whatever the line ends and directives
// around the places where it is cut.
TEST(m3u_parts, a_large_playlist_read_on_threads_reads_as_on_one) {
    temp_folder folder;
    folder.write("nested.m3u", "#EXTINF:5,Nested - Entry\nnested.flac\n");
    const char* const line_ends[] = {"\n", "\r\n", "\r"};
    std::string text = "#EXTM3U\n";
    for (std::size_t number = 0; text.size() < (std::size_t(9) << 20) / 2; ++number) {
        const std::string n = std::to_string(number);
        const char* end = line_ends[number % 3];
        if (number % 7 == 0) text += "#EXTALB:Album " + n + end;
        if (number % 11 == 0) text += "#EXTINF:1,Overridden" + std::string(end);
        if (number % 13 == 0) text += "#EXTART:" + n + end + "# a comment" + end + end;
        if (number % 50000 == 25) text += "#EXT-X-MEDIA-SEQUENCE:" + n + end;
        text += "#EXTINF:" + n + ",Artist " + n + " - Title " + n + end;
        if (number % 20000 == 3) {
            text += "nested.m3u" + std::string(end) + "gone.m3u" + end;
        } else if (number % 30000 == 17) {
            text += "file:///music/%00" + n + ".mp3" + end;
        } else {
            text += "music/" + std::to_string(number % 100) + "/track " + n + ".flac" + end;
        }
    }
    text += "#EXTINF:9,Left over\n";
    const std::string list = folder.write("large.m3u8", text);
    load_options serial;
    load_options parallel;
    parallel.jobs = 8;
    const std::string one_thread = load_and_dump(list, folder.path(), serial);
    const std::string threads = load_and_dump(list, folder.path(), parallel);
    // Compared by hand: a diff of two dumps of megabytes would take the test runner minutes.
    const auto differ = std::mismatch(one_thread.begin(), one_thread.end(), threads.begin(), threads.end());
    EXPECT_TRUE(differ.first == one_thread.end() && differ.second == threads.end())
        << "first difference at byte " << (differ.first - one_thread.begin()) << ":\n"
        << std::string(differ.first, one_thread.end()).substr(0, 300) << "\n--- on threads:\n"
        << std::string(differ.second, threads.end()).substr(0, 300);
    // The read saw what the playlist holds: the entries, the nested one, each kind of message.
    for (const char* seen : {"#1 music/0/track 0.flac", "  title Entry", "not found", "%00",
                             "streaming manifest", "#EXTINF ignored", "directives ignored"}) {
        EXPECT_NE(one_thread.find(seen), std::string::npos) << seen;
    }
}

// Playlists around the size where reading in parts starts (256 KiB), and line ends of each kind
// falling on either side of the first place a part may end: read on threads as on one.
TEST(m3u_parts, playlists_around_the_part_size_read_as_on_one) {
    constexpr std::size_t part_size = std::size_t(1) << 18;
    temp_folder folder;
    load_options serial;
    load_options parallel;
    parallel.jobs = 8;
    for (const char* end : {"\n", "\r\n", "\r"}) {
        for (const std::size_t size : {part_size - 1, part_size, part_size + 1, part_size + 2, 2 * part_size + 1}) {
            std::string text = "#EXTM3U\n";
            for (std::size_t number = 0; text.size() + 64 < size; ++number) {
                if (number % 4 == 0) text += "#EXTINF:" + std::to_string(number) + ",A - T" + end;
                text += "m/" + std::to_string(number) + ".flac" + end;
            }
            // The last location is padded so that the file has exactly `size` bytes.
            const std::size_t room = size - text.size() - std::string_view(end).size();
            text += "last" + std::string(room - 9, 'x') + ".flac" + end;
            ASSERT_EQ(text.size(), size);
            const std::string list = folder.write("list.m3u", text);
            const std::string one_thread = load_and_dump(list, folder.path(), serial);
            EXPECT_TRUE(one_thread == load_and_dump(list, folder.path(), parallel))
                << size << " bytes, line ends " << (end[0] == '\n' ? "LF" : end[1] ? "CR LF" : "CR");
            EXPECT_NE(one_thread.find("#" + std::to_string(size / 20)), std::string::npos);
        }
    }
}

// The checks a large playlist needs before it is read (UTF-8, NUL bytes) run on the parts: a
// bad byte in any part, even the last, must make the whole file read as on one thread, where
// it is decoded first (a .m3u with one Windows-1252 byte is Windows-1252 throughout).
TEST(m3u_parts, bytes_that_need_decoding_in_any_part_read_as_on_one) {
    const struct {
        const char* name;
        const char* file;
        const char* start;   // before the first line
        std::string bad;     // put into one location
        std::size_t percent;  // how far into the file
    } cases[] = {
        {"a Windows-1252 byte late", "list.m3u", "", "caf\xE9", 90},
        {"a Windows-1252 byte early", "list.m3u", "", "caf\xE9", 10},
        {"an invalid byte in UTF-8", "list.m3u8", "", "bad\xFF", 60},
        {"a NUL in the last part", "list.m3u8", "", std::string("nul\0x", 5), 99},
        {"a byte-order mark, clean", "list.m3u8", "\xEF\xBB\xBF", "caf\xC3\xA9", 50},
    };
    temp_folder folder;
    load_options serial;
    load_options parallel;
    parallel.jobs = 8;
    for (const auto& row : cases) {
        std::string text = std::string(row.start) + "#EXTM3U\n";
        std::size_t number = 0;
        const auto add = [&](std::string_view extra) {
            text += "#EXTINF:" + std::to_string(number) + ",Artist " + std::to_string(number) + " - T\n";
            text += "m/" + std::to_string(number++) + std::string(extra) + ".flac\n";
        };
        constexpr std::size_t size = std::size_t(3) << 20;
        while (text.size() < size / 100 * row.percent) add("");
        add(row.bad);
        while (text.size() < size) add("");
        const std::string list = folder.write(row.file, text);
        const std::string one_thread = load_and_dump(list, folder.path(), serial);
        EXPECT_TRUE(one_thread == load_and_dump(list, folder.path(), parallel)) << row.name;
        EXPECT_NE(one_thread.find("#" + std::to_string(number) + " m/"), std::string::npos) << row.name;
    }
}

}  // namespace
}  // namespace vantory::player
