// Hostile and broken inputs: nothing crashes or hangs, nothing is lost without a word.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "player/tags/audio_tags.h"
#include "player/files/file_bytes.h"
#include "player/readers/reader_registry.h"
#include "player/text/text_decoding.h"
#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using namespace std::string_literals;
using testing::load_and_dump;
using testing::temp_folder;

// Feeds damaged, unreadable, oversized and endless inputs to the loader and compares entries, the
// ok flag and the report with exact expectations. Each test builds its inputs in a temp_folder of
// its own, so the tests share no files. The random-bytes test calls a reader directly, while the
// others go through the loader. This helper is the check for the random bytes, where no exact
// result can be expected: text must be valid UTF-8 without NUL bytes.
void expect_all_text_utf8(const testing::load_result& result) {
    for (const playlist_entry& entry : result.entries) {
        EXPECT_TRUE(is_valid_utf8(entry.location) && entry.location.find('\0') == std::string::npos);
        EXPECT_TRUE(is_valid_utf8(entry.resolved) && entry.resolved.find('\0') == std::string::npos);
        for (const auto& [name, value] : entry.fields) {
            EXPECT_TRUE(is_valid_utf8(value) && value.find('\0') == std::string::npos) << name;
        }
    }
}

TEST(bad_input, random_bytes_in_every_format) {
    temp_folder folder;
    // The constant seed makes a failure repeatable: mt19937 gives the same sequence everywhere,
    // and the draws below use % rather than a library distribution, whose results may differ.
    std::mt19937 random(20240611);
    // Mostly the bytes the readers look at, so that the garbage reaches deep into each format.
    const std::string alphabet = "\0\r\n\t =,#[]<>/\\\"'%:;&-."s + "EXTINFfileTitlelengthplaylist" + "\x80\xC3\xE9\xFF\xFE\xEF\xBB\xBF";
    for (const char* suffix : {".m3u", ".m3u8", ".pls", ".xspf"}) {
        for (int round = 0; round < 150; ++round) {
            // The length runs from 0 to 599, so an empty file is possible too.
            std::string bytes(random() % 600, '\0');
            for (char& byte : bytes) {
                // One byte in four on average may take any value; the others come from the
                // alphabet.
                byte = random() % 4 == 0 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
            }
            // The openings are shared out by round, not by suffix: of 150 rounds, 50 start as PLS,
            // 50 as XSPF and 50 stay bare. Each reader therefore also meets the openings of other
            // formats.
            if (round % 3 == 0) bytes = "[playlist]\n" + bytes;
            if (round % 3 == 1) bytes = "<playlist><trackList><track><location>" + bytes;
            // Read by the reader alone: garbage can name `/` or `..`, and the loader would list
            // every folder below them.
            const std::string path = folder.write("garbage"s + suffix, bytes);
            std::vector<read_entry> read;
            testing::load_result result;
            // The result is dereferenced at once, so each suffix in the list above must have a
            // reader, whatever the build supports.
            find_playlist_reader(path)->read({path, path, bytes}, read, result.report);
            // The entries are moved into a load_result so that the shared UTF-8 check can walk
            // them.
            for (read_entry& entry : read) result.entries.push_back(std::move(entry.entry));
            expect_all_text_utf8(result);
        }
    }
}

TEST(bad_input, megabyte_lines) {
    temp_folder folder;
    // That is 1,048,576 characters, used both as a title and as a location.
    const std::string long_name(1 << 20, 'x');
    const auto started = std::chrono::steady_clock::now();
    const testing::load_result m3u = testing::load({folder.write("long.m3u", "#EXTINF:1," + long_name + "\n" + long_name + "\nshort.mp3")});
    const testing::load_result pls = testing::load({folder.write("long.pls", "[playlist]\nTitle1=" + long_name + "\nFile1=" + long_name)});
    // The limit covers writing and loading both files together; steady_clock keeps a change of the
    // system time from affecting it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    ASSERT_EQ(m3u.entries.size(), 2u);
    EXPECT_EQ(m3u.entries[0].location, long_name);
    EXPECT_EQ(m3u.entries[0].fields.at("title"), long_name);
    EXPECT_EQ(m3u.entries[1].location, "short.mp3");
    ASSERT_EQ(pls.entries.size(), 1u);
    EXPECT_EQ(pls.entries[0].fields.at("title"), long_name);
    // Neither file is there; the long name is too long for the system to look at.
    ASSERT_EQ(m3u.report.items().size(), 2u);
    // Only a fragment is looked for, because the full message may carry the megabyte name.
    EXPECT_NE(m3u.report.items()[0].text.find(" cannot be looked at: File name too long; kept"), std::string::npos);
    EXPECT_EQ(m3u.report.items()[1].text, folder / "long.m3u" + ":3: \"short.mp3\" not found; kept with the playlist's text");
}

TEST(bad_input, nul_bytes_become_replacement_characters) {
    temp_folder folder;
    // The s suffix is needed: it builds the string from the literal's full length, while a plain
    // char pointer would end at the first NUL and leave just "a".
    const std::string list = folder.write("nul.m3u", "a\0b.mp3\n#EXTINF:1,Ti\0tle\nc.mp3\n"s);
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(#1 a�b.mp3
  resolved $DIR/a�b.mp3
#2 c.mp3
  resolved $DIR/c.mp3
  length 1
  title Ti�tle
warning $DIR/nul.m3u:1: replaced 2 invalid or NUL byte sequence(s) of this UTF-8 text with U+FFFD (the first on this line)
)");
}

TEST(bad_input, inputs_that_cannot_be_read) {
    temp_folder folder;
    const std::string good = folder.write("good.m3u", "a.mp3\n");
    const std::string not_a_folder = folder.write("plain.txt", "text");
    // One good playlist stands among the bad inputs, so the test also shows that a failure neither
    // stops the load nor discards what other inputs give.
    const testing::load_result result = testing::load({
        folder / "missing.m3u",
        not_a_folder + "/inside.m3u",
        folder.write("empty.pls", ""),
        not_a_folder,
        good,
        "",
    });
    EXPECT_FALSE(result.ok);
    // This message depends on how the program was built, so it is chosen here and spliced into the
    // expected text.
    const std::string audio_note = audio_files_supported()
        ? "error $DIR/plain.txt: not a playlist or an audio file of a known type\n"
        : "error $DIR/plain.txt: not a playlist, and audio files cannot be read: this build reads no audio files\n";
    // Errors follow the order of the inputs. The good list's a.mp3 does not exist either, but the
    // dump shows no line for it, although the report's items do hold such a warning in
    // megabyte_lines.
    EXPECT_EQ(testing::dump(result, folder.path()), R"(#1 a.mp3
  resolved $DIR/a.mp3
error $DIR/missing.m3u: no such file or folder
error $DIR/plain.txt/inside.m3u: no such file or folder
error $DIR/empty.pls: not a PLS playlist: it has no [playlist] section
)" + audio_note + R"(error (empty input): an input must name a file or folder
)");
}

TEST(bad_input, unreadable_playlist) {
    temp_folder folder;
    const std::string list = folder.write("locked.m3u", "a.mp3\n");
    chmod(list.c_str(), 0);
    // Root may open a file whatever its mode, so without dropping privileges the load would
    // succeed when the tests run as root.
    const testing::dumped_load result = testing::load_and_dump_unprivileged(folder, {list});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.text, "error $DIR/locked.m3u: cannot open: Permission denied\n");
}

TEST(bad_input, empty_and_blank_playlists_are_just_empty) {
    temp_folder folder;
    for (const char* list : {"empty.m3u", "blank.m3u8"}) {
        // Lines of spaces and tabs count as blank under either line ending: they give no entry and
        // no warning.
        const testing::load_result result = testing::load({folder.write(list, "\n  \r\n\t\n")});
        EXPECT_TRUE(result.ok);
        EXPECT_TRUE(result.entries.empty());
        EXPECT_TRUE(result.report.items().empty());
    }
    // The section header is what makes this list valid; a PLS file of zero bytes is an error, as
    // inputs_that_cannot_be_read shows.
    const testing::load_result pls = testing::load({folder.write("empty.pls", "[playlist]\nNumberOfEntries=0\n")});
    EXPECT_TRUE(pls.ok);
    EXPECT_TRUE(pls.entries.empty());
}

}  // namespace
}  // namespace vantory::player

namespace vantory::player {
namespace {

TEST(bad_input, control_characters_in_fields_become_spaces) {
    temp_folder folder;
    // Each list puts a control character in the artist, another in the title, and U+FFFE or U+FFFF
    // before the "!". These are well-formed characters, so the repair of invalid UTF-8 does not
    // cover them. Each becomes one space however many bytes it takes: the three bytes EF BF BE
    // give the single space in "Ti tle !".
    const struct {
        const char* name;
        std::string bytes;
    } lists[] = {
        {"raw.m3u", "#EXTINF:1,Art\x01ist - Ti\ttle\xEF\xBF\xBE!\nhttp://host/a\n"},
        {"raw.pls", "[playlist]\nFile1=http://host/a\nTitle1=Art\x1Fist - Ti\x0Btle\xEF\xBF\xBF!\n"},
        {"escaped.xspf", "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>http://host/a</location>"
                         "<creator>Art&#x1;ist</creator><title>Ti&#10;tle&#xFFFE;!</title></track></trackList></playlist>"},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.name);
        // Only the XSPF row depends on the build, so it is passed over here instead of skipping
        // the whole test.
        if (std::string(list.name).find(".xspf") != std::string::npos && !testing::xspf_available()) continue;
        const testing::load_result result = testing::load({folder.write(list.name, list.bytes)});
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_EQ(result.entries[0].fields.at("artist"), "Art ist");
        EXPECT_EQ(result.entries[0].fields.at("title"), "Ti tle !");
    }
}

TEST(bad_input, endless_and_huge_inputs_are_refused_without_reading_them) {
    // The expected text below holds messages about audio files, which a build without audio
    // support words differently.
    if (!audio_files_supported()) GTEST_SKIP() << "built without audio file support";
    temp_folder folder;
    // Links of the test's own: reading /dev/zero is harmless, and nothing is written through them.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.flac");
    std::filesystem::create_directory(folder / "music");
    std::filesystem::create_symlink("/dev/zero", folder / "music/zero.flac");
    {
        // The enclosing block closes the stream before the load, so the last byte is on disk and
        // the size is final.
        std::ofstream huge(folder / "huge.m3u", std::ios::binary);
        huge.seekp(std::streamoff(max_playlist_bytes));
        huge.put('\n');  // one byte past the limit, the rest a hole that takes no room
    }
    // A playlist that is a device is never read, at any depth: it would be read to the limit
    // each time it is named.
    std::filesystem::create_symlink("/dev/zero", folder / "zero.m3u");
    {
        // Binary data is refused from its first bytes, not read to its end.
        std::ofstream nul(folder / "nul.m3u", std::ios::binary);
        // Seeking to 64 MiB leaves NULs up to the single newline, so the first 65536 bytes, the
        // part the message counts, are all NUL.
        nul.seekp(std::streamoff(64) << 20);
        nul.put('\n');
    }
    // The same playlist is named twice to show that each mention gets its own warning with its own
    // line number.
    const std::string list = folder.write("list.m3u", "zero.flac\nzero.m3u\nzero.m3u\nnul.m3u\n");
    const testing::load_result result = testing::load(
        {folder / "zero.flac", folder / "huge.m3u", list, folder / "music", folder / "zero.m3u", folder / "nul.m3u"});
    EXPECT_FALSE(result.ok);
    // How a refusal is reported depends on how the file was reached: named as an input it is an
    // error, found through a playlist or folder a warning. The entry for zero.flac in list.m3u is
    // kept although its tags cannot be read. The tag warning and the note on the empty folder come
    // last, after the messages for the inputs, so the order of these lines matters.
    EXPECT_EQ(testing::dump(result, folder.path()), R"(#1 zero.flac
  resolved $DIR/zero.flac
error $DIR/zero.flac: not a regular file (a character device)
error $DIR/huge.m3u: not read: larger than 1 GiB, the most a playlist may hold
warning $DIR/list.m3u:2: playlist "zero.m3u" skipped: not a regular file (a character device)
warning $DIR/list.m3u:3: playlist "zero.m3u" skipped: not a regular file (a character device)
warning $DIR/list.m3u:4: playlist "nul.m3u" skipped: not read: binary data, not a playlist's text (65536 of its first 65536 bytes are NUL)
warning $DIR/music/zero.flac: skipped: not a regular file (a character device)
error $DIR/zero.m3u: not read: not a regular file (a character device)
error $DIR/nul.m3u: not read: binary data, not a playlist's text (65536 of its first 65536 bytes are NUL)
warning $DIR/list.m3u:1: tags of "zero.flac" not read: not a regular file (a character device)
warning $DIR/music: the folder gave no entry: it holds no audio file that could be read
)");
}

// A FIFO on the command line is read as `cat` reads it, but binary data in it is refused from
// its first 64 KiB: a writer of NUL bytes that never stops does not keep the load reading.
TEST(bad_input, an_endless_fifo_of_binary_data_is_refused_from_its_start) {
    temp_folder folder;
    const std::string fifo = folder / "endless.m3u";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without this, the first write after the reader closes its end would kill the whole test
    // process. With SIGPIPE ignored the write returns -1 and the writer's loop ends. It must be
    // set before the thread starts.
    const auto previous = ::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&fifo] {
        // Opening a FIFO for writing blocks until something opens it for reading, so the writer
        // needs its own thread while the load runs on this one.
        const int descriptor = ::open(fifo.c_str(), O_WRONLY);
        if (descriptor < 0) return;
        const std::string zeros(65536, '\0');
        while (::write(descriptor, zeros.data(), zeros.size()) > 0) {
        }
        ::close(descriptor);  // the reader has gone
    });
    const testing::load_result result = testing::load({fifo});
    // The join must come before the old signal handler returns, since the writer may still be in a
    // write that raises SIGPIPE. It also keeps fifo alive, which the thread holds by reference.
    writer.join();
    ::signal(SIGPIPE, previous);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(testing::dump(result, folder.path()),
              "error $DIR/endless.m3u: not read: binary data, not a playlist's text (65536 of its first 65536 bytes "
              "are NUL)\n");
}

// Nested includes fan out: each level names the next ten times. One input may add so many
// entries and no more; past them it adds nothing and says why, and the next input is read.
TEST(bad_input, an_input_that_expands_past_the_entry_limit_is_refused) {
    temp_folder folder;
    for (int level = 0; level < 3; ++level) {
        std::string text;
        for (int include = 0; include < 10; ++include) {
            // Levels 0 and 1 each include the next level ten times and level 2 lists ten URLs, so
            // level0.m3u expands to 10 * 10 * 10 = 1000 entries.
            text += level < 2 ? "level" + std::to_string(level + 1) + ".m3u\n"
                              : "http://host/" + std::to_string(include) + "\n";
        }
        folder.write("level" + std::to_string(level) + ".m3u", text);
    }
    const std::string after = folder.write("after.m3u", "http://host/after\n");
    // These are the two sides of the boundary: 1000 entries fit a limit of 1000 exactly and exceed
    // 999 by one.
    for (const std::size_t limit : {std::size_t(999), std::size_t(1000)}) {
        load_options options;
        options.max_entries = limit;
        const testing::load_result result = testing::load({folder.path() + "/level0.m3u", after}, options);
        EXPECT_EQ(result.ok, limit == 1000) << limit;
        // The limit counts per input: with 1000, after.m3u still adds its entry, making 1001. With
        // 999 the first input gives nothing at all, not its first 999, and only the entry of
        // after.m3u remains.
        ASSERT_EQ(result.entries.size(), limit == 1000 ? 1001u : 1u) << limit;
        EXPECT_EQ(result.entries.back().location, "http://host/after") << limit;
        if (limit == 999) {
            ASSERT_EQ(result.report.items().size(), 1u);
            EXPECT_EQ(result.report.items()[0].text,
                      folder.path() + "/level0.m3u: not read: with what it includes it has more than 999 entries, the "
                                      "most one input may add");
        }
    }
}

}  // namespace
}  // namespace vantory::player
