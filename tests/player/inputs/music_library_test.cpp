// A small music library as people keep one, made by the test: nested playlists with a cycle,
// a folder named in a playlist, a linked folder and a link loop, natural order, hidden names,
// a CUE sheet with several FILEs. The listings are golden files in golden/.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "player/tags/audio_tags.h"
#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

namespace fs = std::filesystem;
using testing::temp_folder;

// Compares `listing` with the golden file `name`; with VANTORY_UPDATE_GOLDEN set, writes it
// there instead (review the difference before committing it).
void expect_golden(const std::string& listing, const std::string& name) {
    const std::string path = std::string(VANTORY_TEST_DATA) + "/golden/" + name;
    if (std::getenv("VANTORY_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << listing;
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    EXPECT_EQ(listing, bytes.str()) << name;
}

// $DIR/
//   music/                    scanned through lists/all.m3u8
//     2 - Two.flac            1 s, Alpha, TRACKNUMBER=02/12, DISCNUMBER=1/2
//     10 - Ten.flac           1 s, two ARTIST values, TRACKNUMBER=10, TRACKTOTAL=12
//     again -> .              a link loop
//     dangling.flac -> gone   a dangling link
//     Disc 3/1 - Deep.wav     1.5 s
//     Disc 3/2 - Vorbis.ogg   1 s
//     linked -> ../elsewhere  a linked folder: 3 - Linked.wav, 2 s
//     notes.txt               not audio: not mentioned
//     .hidden.flac            hidden: skipped in scans, read when named
//     .secret/x.wav           in a hidden folder: skipped
//   album/album.cue           FILE a.flac (5 s, two tracks), FILE b.wav (2 s), FILE gone.wav
//   lists/all.m3u8            a stream, ../music, side.pls, the CUE sheet, loop-a.m3u, missing.flac
//   lists/side.pls            10 - Ten.flac, nested.xspf
//   lists/nested.xspf         2 - Two.flac, all.m3u8 again (the cycle)
//   lists/loop-a.m3u          loop-b.m3u, which names loop-a.m3u
class music_library : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!audio_files_supported() || !testing::have_program("sox") || !testing::have_program("metaflac")) return;
        folder_ = std::make_unique<temp_folder>();
        const temp_folder& root = *folder_;
        for (const char* made : {"music/Disc 3", "music/.secret", "elsewhere", "album", "lists"}) root.make_folder(made);
        const auto sox = [&](const std::string& file, const char* seconds) {
            return testing::run_command("sox -n -r 8000 -c 1 '" + (root / file) + "' trim 0 " + seconds);
        };
        const auto tag = [&](const std::string& file, const std::string& tags) {
            return testing::run_command("metaflac --remove-all-tags " + tags + " '" + (root / file) + "'");
        };
        const bool made =
            sox("music/2 - Two.flac", "1") &&
            tag("music/2 - Two.flac", "--set-tag=ARTIST=Alpha --set-tag=TITLE=Two --set-tag=TRACKNUMBER=02/12 "
                                      "--set-tag=DISCNUMBER=1/2") &&
            sox("music/10 - Ten.flac", "1") &&
            tag("music/10 - Ten.flac", "--set-tag=ARTIST=Alpha --set-tag=ARTIST=Beta --set-tag=TITLE=Ten "
                                       "--set-tag=TRACKNUMBER=10 --set-tag=TRACKTOTAL=12") &&
            sox("music/Disc 3/1 - Deep.wav", "1.5") && sox("music/Disc 3/2 - Vorbis.ogg", "1") &&
            sox("elsewhere/3 - Linked.wav", "2") && sox("music/.hidden.flac", "1") &&
            tag("music/.hidden.flac", "--set-tag=TITLE=Hidden") && sox("music/.secret/x.wav", "1") &&
            sox("album/a.flac", "5") && tag("album/a.flac", "--set-tag=TITLE=Whole") && sox("album/b.wav", "2");
        if (!made) {
            folder_.reset();
            return;
        }
        fs::create_directory_symlink("../elsewhere", root / "music/linked");
        fs::create_directory_symlink(".", root / "music/again");
        fs::create_symlink("gone", root / "music/dangling.flac");
        root.write("music/notes.txt", "not audio");
        root.write("album/album.cue", R"(REM GENRE Rock
REM DATE 1999
PERFORMER "The Band"
TITLE "The Album"
FILE "a.flac" WAVE
  TRACK 01 AUDIO
    TITLE "Opening"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Second Song"
    PERFORMER "A Guest"
    INDEX 00 00:01:70
    INDEX 01 00:02:00
FILE "b.wav" WAVE
  TRACK 03 AUDIO
    TITLE "Third"
    INDEX 01 00:00:00
    INDEX 01 later
FILE "gone.wav" WAVE
  TRACK 04 AUDIO
    TITLE "Fourth"
    INDEX 01 00:00:00
  TRACK 05 AUDIO
    TITLE "Fifth"
    INDEX 01 01:00:00
)");
        root.write("lists/all.m3u8", R"(#EXTM3U
#EXTINF:-1,Radio - Stream
http://radio.example/stream
../music
side.pls
../album/album.cue
loop-a.m3u
#EXTINF:30,Kept - Missing
missing.flac
)");
        root.write("lists/side.pls", "[playlist]\nFile1=../music/10 - Ten.flac\nFile2=nested.xspf\n");
        root.write("lists/nested.xspf", R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/">
  <trackList>
    <track><location>../music/2 - Two.flac</location><title>From XSPF</title></track>
    <track><location>all.m3u8</location></track>
  </trackList>
</playlist>
)");
        root.write("lists/loop-a.m3u", "loop-b.m3u\n");
        root.write("lists/loop-b.m3u", "loop-a.m3u\n");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override {
        if (!audio_files_supported()) GTEST_SKIP() << "built without audio file support";
        if (!folder_) GTEST_SKIP() << "sox or metaflac missing, or they failed";
    }

    static std::string dump(const testing::load_result& result) {
        testing::dump_options parts;
        parts.missing_files = true;
        parts.audio_properties = true;
        return testing::dump(result, folder_->path(), parts);
    }

    static std::unique_ptr<temp_folder> folder_;
};

std::unique_ptr<temp_folder> music_library::folder_;

TEST_F(music_library, playlists_folders_and_cue_sheets_expand_in_place) {
    const testing::load_result result = testing::load({*folder_ / "lists/all.m3u8", *folder_ / "music/.hidden.flac"});
    EXPECT_TRUE(result.ok);
    expect_golden(dump(result), "music_library.txt");
}

TEST_F(music_library, without_tags_no_audio_file_is_opened) {
    // Every open of a file in the folders with audio is seen; listing a folder opens only it.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    for (const char* watched : {"music", "music/Disc 3", "elsewhere", "album"}) {
        ASSERT_GE(inotify_add_watch(watcher, (*folder_ / watched).c_str(), IN_OPEN), 0);
    }
    load_options no_tags;
    no_tags.no_tags = true;
    const testing::load_result result =
        testing::load({*folder_ / "lists/all.m3u8", *folder_ / "music/.hidden.flac"}, no_tags);
    std::vector<std::string> opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watcher, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (!(event->mask & IN_ISDIR)) opened.emplace_back(event->len ? event->name : "?");
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    EXPECT_EQ(opened, std::vector<std::string>{"album.cue"});
    EXPECT_TRUE(result.ok);
    expect_golden(dump(result), "music_library_no_tags.txt");
}

TEST_F(music_library, audio_files_are_opened_read_only) {
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(inotify_add_watch(watcher, (*folder_ / "music").c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE), 0);
    const testing::load_result result = testing::load({*folder_ / "music/2 - Two.flac"});
    std::size_t written = 0;
    std::size_t read_only = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t got; (got = read(watcher, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            written += (event->mask & IN_CLOSE_WRITE) != 0;
            read_only += (event->mask & IN_CLOSE_NOWRITE) != 0 && !(event->mask & IN_ISDIR);
            at += sizeof(inotify_event) + event->len;
        }
    }
    close(watcher);
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(written, 0u);
    EXPECT_GE(read_only, 1u);
    // The properties that depend on the encoder are checked against the file itself.
    const playlist_entry& entry = result.entries[0];
    EXPECT_EQ(entry.fields.at("filesize"), std::to_string(fs::file_size(*folder_ / "music/2 - Two.flac")));
    const testing::load_result wav = testing::load({*folder_ / "album/b.wav"});
    ASSERT_EQ(wav.entries.size(), 1u);
    EXPECT_EQ(wav.entries[0].fields.at("bitrate"), "256");  // 8000 Hz, 32 bits, one channel
}

TEST(nested_playlists, a_chain_deeper_than_sixteen_is_cut_with_the_chain_named) {
    temp_folder folder;
    for (int level = 1; level <= 18; ++level) {
        folder.write("d" + std::to_string(level) + ".m3u",
                     "http://host/" + std::to_string(level) + "\nd" + std::to_string(level + 1) + ".m3u\n");
    }
    const testing::load_result result = testing::load({folder / "d1.m3u"});
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(result.entries.size(), 16u);  // one stream from each of the 16 levels read
    EXPECT_EQ(result.entries.back().location, "http://host/16");
    ASSERT_EQ(result.report.items().size(), 1u);
    std::string chain;
    for (int level = 1; level <= 17; ++level) chain += (level > 1 ? " -> " : "") + (folder / ("d" + std::to_string(level) + ".m3u"));
    EXPECT_EQ(result.report.items()[0].text, folder / "d16.m3u" + ":2: playlist \"d17.m3u\" skipped: nested more than 16 levels deep: " + chain);
}

// The deepest chain that is read whole: sixteen levels, the last including nothing more; and a
// playlist included twice side by side (not inside itself) is read twice.
TEST(nested_playlists, sixteen_levels_are_read_whole_and_siblings_are_no_loop) {
    temp_folder folder;
    for (int level = 1; level <= 16; ++level) {
        folder.write("d" + std::to_string(level) + ".m3u",
                     "http://host/" + std::to_string(level) + "\n" +
                         (level < 16 ? "d" + std::to_string(level + 1) + ".m3u\n" : std::string()));
    }
    const testing::load_result deep = testing::load({folder / "d1.m3u"});
    EXPECT_TRUE(deep.ok);
    EXPECT_EQ(deep.entries.size(), 16u);
    EXPECT_TRUE(deep.report.items().empty()) << deep.report.items()[0].text;

    folder.write("inner.m3u", "http://host/inner\n");
    folder.write("outer.m3u", "inner.m3u\ninner.m3u\n");
    const testing::load_result twice = testing::load({folder / "outer.m3u"});
    ASSERT_EQ(twice.entries.size(), 2u);
    EXPECT_EQ(twice.entries[1].location, "http://host/inner");
    EXPECT_TRUE(twice.report.items().empty()) << twice.report.items()[0].text;
}

}  // namespace
}  // namespace vantory::player
