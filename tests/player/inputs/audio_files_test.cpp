// Audio files and folders, with fixtures made by sox and metaflac at test time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "player/tags/audio_tags.h"
#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::load_and_dump;
using testing::temp_folder;

// lib/
//   Z.FLAC           1 s, untagged
//   a/first.flac     61.25 s, ARTIST=Alpha TITLE=First
//   a/notes.txt      not audio
//   a-b/third.wav    2 s
//   b/second.flac    1 s, several tags, two genres
//   broken.mp3       text in an audio file's clothes
//   cover.jpg        not audio
class audio_files : public ::testing::Test {
protected:
    // Builds the tree once for the whole suite, since the tests share it. An early return here
    // leaves folder_ null, which SetUp turns into a skip, so a machine without the tools skips
    // these tests instead of failing them.
    static void SetUpTestSuite() {
        if (!audio_files_supported() || !testing::have_program("sox") || !testing::have_program("metaflac")) return;
        folder_ = std::make_unique<temp_folder>();
        const temp_folder& lib = *folder_;
        lib.make_folder("lib/a");
        lib.make_folder("lib/a-b");
        lib.make_folder("lib/b");
        // sox leaves a comment tag of its own in FLAC files; --remove-all-tags drops it.
        const std::string sox = "sox -n -r 8000 -c 1 ";
        // metaflac carries out its operations in the order given, so the --set-tag options
        // appended after this prefix add to an emptied tag list. Used bare, as for Z.FLAC, the
        // prefix leaves the file untagged.
        const std::string metaflac = "metaflac --remove-all-tags ";
        // The && chain stops at the first command that fails. The two tracks with a recognisable
        // length, 61.25 s and 2 s, make it visible that lengths come from the audio.
        const bool made =
            testing::run_command(sox + "'" + (lib / "lib/a/first.flac") + "' trim 0 61.25") &&
            testing::run_command(metaflac + "--set-tag=ARTIST=Alpha --set-tag=TITLE=First '" + (lib / "lib/a/first.flac") + "'") &&
            testing::run_command(sox + "'" + (lib / "lib/Z.FLAC") + "' trim 0 1") &&
            testing::run_command(metaflac + "'" + (lib / "lib/Z.FLAC") + "'") &&
            testing::run_command(sox + "'" + (lib / "lib/a-b/third.wav") + "' trim 0 2") &&
            testing::run_command(sox + "'" + (lib / "lib/b/second.flac") + "' trim 0 1") &&
            testing::run_command(metaflac + "--set-tag=ARTIST=Beta --set-tag=TITLE=Second --set-tag=ALBUMARTIST=Various"
                                 " --set-tag=TRACKNUMBER=3/11 --set-tag=GENRE=Rock --set-tag=GENRE=Pop '" +
                                 (lib / "lib/b/second.flac") + "'");
        lib.write("lib/a/notes.txt", "not audio");
        lib.write("lib/broken.mp3", "This is text, not MPEG audio.\n");
        lib.write("lib/cover.jpg", "not a picture either");
        // A partly made tree would make the exact dumps below fail for reasons unrelated to the
        // reader, so it is dropped as a whole.
        if (!made) folder_.reset();
    }
    // Releases the tree when the suite ends instead of leaving it to static destruction at exit.
    static void TearDownTestSuite() { folder_.reset(); }

    // A skip here keeps the test body from running, so the tests may dereference folder_
    // unchecked. Support is asked about first because a build without it also has a null folder_,
    // and the second message would then give the wrong reason.
    void SetUp() override {
        if (!audio_files_supported()) GTEST_SKIP() << "built without audio file support";
        if (!folder_) GTEST_SKIP() << "sox or metaflac missing, or they failed";
    }

    // Shared by the tests of the suite. Those that add playlists write them beside lib, not inside
    // it, so that the listings of lib do not depend on which tests ran before.
    static std::unique_ptr<temp_folder> folder_;
};

std::unique_ptr<temp_folder> audio_files::folder_;

// The dump pins how tags are mapped as well as the order: TRACKNUMBER=3/11 splits into tracknumber
// 3 and totaltracks 11, and the two GENRE tags join as "Rock, Pop". notes.txt and cover.jpg are
// passed over without a word, while broken.mp3, audio by its name, gets a warning.
TEST_F(audio_files, folder_lists_audio_files_sorted_with_tags) {
    // Natural order, letters without case: a, a-b, b, broken.mp3, Z.FLAC.
    EXPECT_EQ(load_and_dump(*folder_ / "lib", folder_->path()), R"(#1 $DIR/lib/a/first.flac
  resolved $DIR/lib/a/first.flac
  length 61.25
  artist Alpha
  title First
#2 $DIR/lib/a-b/third.wav
  resolved $DIR/lib/a-b/third.wav
  length 2
#3 $DIR/lib/b/second.flac
  resolved $DIR/lib/b/second.flac
  length 1
  album artist Various
  artist Beta
  genre Rock, Pop
  title Second
  totaltracks 11
  tracknumber 3
#4 $DIR/lib/Z.FLAC
  resolved $DIR/lib/Z.FLAC
  length 1
warning $DIR/lib/broken.mp3: skipped: corrupt audio file (no sample rate)
)");
}

// Covers which source wins. What the file holds replaces the playlist's text (99 s becomes 61.25),
// and what it lacks is kept: untagged Z.FLAC takes its length from the audio but its title and
// album from the playlist. An unreadable file stays as an entry here, whereas a folder listing
// leaves it out.
TEST_F(audio_files, playlist_entries_get_the_files_tags) {
    const std::string list = folder_->write("list.m3u", R"(#EXTINF:99,Playlist Artist - Playlist Title
lib/a/first.flac
#EXTINF:5,Only Text
missing.flac
#EXTALB:From The Playlist
#EXTINF:-1,Named In The Playlist
lib/Z.FLAC
lib/broken.mp3
http://host/stream.flac
)");
    EXPECT_EQ(load_and_dump(list, folder_->path()), R"(#1 lib/a/first.flac
  resolved $DIR/lib/a/first.flac
  length 61.25
  artist Alpha
  title First
#2 missing.flac
  resolved $DIR/missing.flac
  length 5
  title Only Text
#3 lib/Z.FLAC
  resolved $DIR/lib/Z.FLAC
  length 1
  album From The Playlist
  title Named In The Playlist
#4 lib/broken.mp3
  resolved $DIR/lib/broken.mp3
#5 http://host/stream.flac
  resolved http://host/stream.flac
warning $DIR/list.m3u:8: tags of "lib/broken.mp3" not read: corrupt audio file (no sample rate)
)");
    load_options no_tags;
    no_tags.no_tags = true;
    const testing::load_result plain = testing::load({list}, no_tags);
    ASSERT_EQ(plain.entries.size(), 5u);
    EXPECT_EQ(plain.entries[0].fields.at("artist"), "Playlist Artist");
    EXPECT_EQ(plain.entries[0].length, 99);
    // An ASSERT, not an EXPECT, because the next line indexes the first item and must not run on
    // an empty report.
    ASSERT_EQ(plain.report.items().size(), 1u);
    EXPECT_EQ(plain.report.items()[0].text, list + ":4: \"missing.flac\" not found; kept with the playlist's text");
}

TEST_F(audio_files, entries_in_missing_folders_keep_the_playlists_text) {
    // The missing folder is asked about once for both its entries; the file in a folder that
    // exists still gets its tags, the second time too.
    const std::string list = folder_->write("gone.m3u", R"(#EXTINF:5,Gone - One
nowhere/one.flac
lib/a/first.flac
#EXTINF:6,Gone - Two
nowhere/two.flac
lib/a/first.flac
)");
    // "Gone - One" is split at the dash into artist and title. The file listed twice gives two
    // full entries in their places; repeats are not merged.
    EXPECT_EQ(load_and_dump(list, folder_->path()), R"(#1 nowhere/one.flac
  resolved $DIR/nowhere/one.flac
  length 5
  artist Gone
  title One
#2 lib/a/first.flac
  resolved $DIR/lib/a/first.flac
  length 61.25
  artist Alpha
  title First
#3 nowhere/two.flac
  resolved $DIR/nowhere/two.flac
  length 6
  artist Gone
  title Two
#4 lib/a/first.flac
  resolved $DIR/lib/a/first.flac
  length 61.25
  artist Alpha
  title First
)");
}

// One bad input makes the whole load not ok, yet the good files still give their entries, numbered
// without gaps. The error for cover.jpg comes before that for broken.mp3, although the command
// line names them the other way round.
TEST_F(audio_files, audio_files_as_inputs) {
    const testing::load_result result = testing::load({
        *folder_ / "lib/a/first.flac",
        *folder_ / "lib/broken.mp3",
        *folder_ / "lib/cover.jpg",
        *folder_ / "lib/a-b/third.wav",
    });
    // cover.jpg is no audio file, broken.mp3 no readable one: both named on the command line,
    // both errors.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(testing::dump(result, folder_->path()), R"(#1 $DIR/lib/a/first.flac
  resolved $DIR/lib/a/first.flac
  length 61.25
  artist Alpha
  title First
#2 $DIR/lib/a-b/third.wav
  resolved $DIR/lib/a-b/third.wav
  length 2
error $DIR/lib/cover.jpg: not a playlist or an audio file of a known type
error $DIR/lib/broken.mp3: corrupt audio file (no sample rate)
)");
}

TEST_F(audio_files, progress_is_reported_every_n_files_and_at_the_end) {
    std::vector<std::string> calls;
    load_options options;
    // With 6 files and an interval of 2, the last regular report falls on the end itself, and the
    // expected list holds "tags 6/6" once, not twice.
    options.progress_interval = 2;
    // The total is 0 during the scan, as the number of files is not known until the folders have
    // been walked. The count runs on across both inputs, and first.flac, reached through lib/a and
    // again through lib, counts twice.
    options.progress = [&](const load_progress& progress) {
        const char* stage = progress.current == load_progress::stage::scanning_folders ? "scan" : "tags";
        calls.push_back(std::string(stage) + " " + std::to_string(progress.done) + "/" + std::to_string(progress.total));
    };
    testing::load({*folder_ / "lib/a", *folder_ / "lib"}, options);
    // lib/a has 1 audio file, lib 5; all 6 are read, broken.mp3 among them.
    EXPECT_EQ(calls, (std::vector<std::string>{"scan 2/0", "scan 4/0", "scan 6/0", "tags 2/6", "tags 4/6", "tags 6/6"}));
}

TEST_F(audio_files, folder_walk_survives_link_loops_and_locked_folders) {
    // A folder of its own, because the links and permission changes below would upset the listings
    // of the shared tree.
    temp_folder folder;
    const std::string flac = *folder_ / "lib/Z.FLAC";
    std::filesystem::copy_file(flac, folder.make_folder("t") + "/one.flac");
    std::filesystem::copy_file(flac, folder.make_folder("t/locked") + "/two.flac");
    // Listed, but its files cannot be looked at: each is named with the reason.
    std::filesystem::copy_file(flac, folder.make_folder("t/unsearchable") + "/three.flac");
    std::filesystem::copy_file(flac, folder / "t/unsearchable/four.flac");
    // The link points to the folder that holds it, so a walk that followed it blindly would go
    // round t/loop/loop without end.
    std::filesystem::create_directory_symlink(folder / "t", folder / "t/loop");
    // A link to a file is an entry in its own right, and its resolved path keeps the link's name
    // instead of turning into one.flac.
    std::filesystem::create_symlink(folder / "t/one.flac", folder / "t/link.flac");
    // Permissions change last, since the copies above need to write into these folders. Without
    // any bits the folder cannot even be listed, so the warning names the folder and not two.flac.
    std::filesystem::permissions(folder / "t/locked", std::filesystem::perms::none);
    // Read without execute lets the names be listed but not the files be reached, hence a warning
    // for each file instead of one for the folder.
    std::filesystem::permissions(folder / "t/unsearchable", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::group_read |
                                                                std::filesystem::perms::others_read);
    // Root passes over permission bits, so run as root the load would read the locked folders and
    // the expected warnings would not appear.
    const testing::dumped_load result = testing::load_and_dump_unprivileged(folder, {folder / "t"});
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.text, R"(#1 $DIR/t/link.flac
  resolved $DIR/t/link.flac
  length 1
#2 $DIR/t/one.flac
  resolved $DIR/t/one.flac
  length 1
warning $DIR/t/locked: folder not read further: Permission denied
warning $DIR/t/loop: skipped: a link back to the folder "$DIR/t" that holds it (a loop)
warning $DIR/t/unsearchable/four.flac: skipped: Permission denied
warning $DIR/t/unsearchable/three.flac: skipped: Permission denied
)");
}

// A FLAC file cut short still opens with its stream information (sample rate, the length of
// the whole): only the missing audio tells. It is refused like any unreadable audio file: an
// error named alone, a warning in a folder.
TEST_F(audio_files, audio_files_cut_short_are_refused_with_the_reason) {
    temp_folder folder;
    const std::string noise = folder / "noise.flac";
    // Noise hardly compresses: 3 s of 16-bit stereo at 44100 Hz is 529200 bytes raw, so a cut at
    // 20000 bytes falls well inside the audio. The other source is silence, which packs very
    // small.
    ASSERT_TRUE(testing::run_command("sox -n -r 44100 -c 2 -b 16 '" + noise + "' synth 3 whitenoise"));
    const std::string first = *folder_ / "lib/a/first.flac";
    // The 50-byte cut lies just past the stream information, which ends at byte 42 (4 of marker, 4
    // of block header, 34 of data), and so falls in the metadata after it. The prefixes a-, b- and
    // c- make the folder's sorted order match this table, which the joined warnings rely on.
    const struct {
        std::string source;
        std::uintmax_t size;
        const char* name;
        const char* reason;  // its start: the byte counts depend on the encoder
    } cuts[] = {
        {first, 200, "a-in-the-audio.flac", "corrupt audio file (cut short: "},
        {first, 50, "b-in-the-metadata.flac", "cannot be read as audio"},
        {noise, 20000, "c-noise.flac", "corrupt audio file (cut short: "},
    };
    folder.make_folder("cut");
    for (const auto& cut : cuts) {
        std::filesystem::copy_file(cut.source, folder / ("cut/" + std::string(cut.name)));
        // The copy is cut, not the source, since first.flac belongs to the shared tree.
        std::filesystem::resize_file(folder / ("cut/" + std::string(cut.name)), cut.size);
    }
    std::filesystem::copy_file(first, folder / "cut/whole.flac");
    std::string warnings;
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const testing::load_result alone = testing::load({folder / ("cut/" + std::string(cut.name))});
        EXPECT_FALSE(alone.ok);
        const std::string said = testing::dump(alone, folder.path());
        const std::string expected = "error $DIR/cut/" + std::string(cut.name) + ": " + cut.reason;
        // Compares the start alone, as the byte counts that follow vary. substr stops at the end
        // of a shorter text, so a short message shows up as a mismatch.
        EXPECT_EQ(said.substr(0, expected.size()), expected) << said;
        // One line break means one message and no entry beside it.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // Turns the error into the warning expected from the folder: the text after the first ": "
        // is the reason, with its line break. "error $DIR/cut/c-noise.flac: corrupt..." yields
        // "corrupt...", and the later colon in "cut short: " is left alone.
        warnings += "warning $DIR/cut/" + std::string(cut.name) + ": skipped: " + said.substr(said.find(": ") + 2);
    }
    const testing::load_result listed = testing::load({folder / "cut"});
    EXPECT_TRUE(listed.ok);
    EXPECT_EQ(testing::dump(listed, folder.path()), R"(#1 $DIR/cut/whole.flac
  resolved $DIR/cut/whole.flac
  length 61.25
  artist Alpha
  title First
)" + warnings +
                  "warning skipped 3 audio files found in folders that could not be read (each is named above)\n");
}

// The counterpart of the suite above, for builds in which those tests skip. A folder and an audio
// file each get their own reason.
TEST(audio_files_unsupported, folders_and_audio_files_say_why) {
    if (audio_files_supported()) GTEST_SKIP() << "built with audio file support";
    temp_folder folder;
    folder.make_folder("music");
    const testing::load_result result = testing::load({folder / "music", folder.write("a.flac", "")});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(testing::dump(result, folder.path()), R"(error $DIR/music: folders cannot be read: this build reads no audio files
error $DIR/a.flac: not a playlist, and audio files cannot be read: this build reads no audio files
)");
}

}  // namespace
}  // namespace vantory::player

namespace vantory::player {
namespace {

// Makes, below `top`, folders nested until a name in the last one no longer fits in PATH_MAX,
// through descriptors (a path that long cannot be named whole), and removes them again.
class too_deep_folders {
public:
    explicit too_deep_folders(const std::string& top) : top_(top) {
        int folder = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::size_t length = top.size();
        // Each level adds 201 characters to the path. The margin of 100 ends the nesting while the
        // deepest folder can still be named whole, so that the trouble begins with the names
        // inside it.
        while (length + 1 + segment_.size() < PATH_MAX - 100) {
            if (mkdirat(folder, segment_.c_str(), 0700) != 0) break;
            const int inner = openat(folder, segment_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // The outer folder is closed once the inner one is open, so the depth does not use up
            // descriptors.
            close(folder);
            folder = inner;
            length += 1 + segment_.size();
            // Counted after mkdirat has succeeded, so that the destructor and deepest() go by the
            // folders that exist.
            ++levels_;
        }
        // A file and a folder whose names take the path past PATH_MAX.
        close(openat(folder, (std::string(250, 'f') + ".flac").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
        // At 250 characters, and 255 for the file with its extension, each name alone fits the
        // usual limit of 255 bytes for one name; the length of the whole path is what is put to
        // the test.
        mkdirat(folder, std::string(250, 'g').c_str(), 0700);
        close(folder);
    }
    ~too_deep_folders() {
        // Removes from the inside out, as a folder must be empty to go. Each round walks down
        // again from the top: with 3 levels, depth runs 2, 1, 0, and depth 2 passes two folders to
        // reach the parent of the third.
        for (std::size_t depth = levels_; depth-- > 0;) {
            int folder = open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            for (std::size_t level = 0; level < depth; ++level) {
                const int inner = openat(folder, segment_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                close(folder);
                folder = inner;
            }
            const int last = openat(folder, segment_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            // These two names exist in the deepest folder. In the rounds for the outer levels both
            // calls fail and their results are ignored.
            unlinkat(last, (std::string(250, 'f') + ".flac").c_str(), 0);
            unlinkat(last, std::string(250, 'g').c_str(), AT_REMOVEDIR);
            close(last);
            unlinkat(folder, segment_.c_str(), AT_REMOVEDIR);
            close(folder);
        }
    }
    // A copy would try to remove the same folders a second time.
    too_deep_folders(const too_deep_folders&) = delete;
    too_deep_folders& operator=(const too_deep_folders&) = delete;

    // The path of the deepest folder, relative to `top`.
    std::string deepest() const {
        std::string path;
        // The slash goes between segments and not in front, so the result can be appended to the
        // top folder and a "/".
        for (std::size_t level = 0; level < levels_; ++level) path += (level ? "/" : "") + segment_;
        return path;
    }

private:
    std::string top_;
    // Long segments reach the limit in few levels: about 19 on Linux, where PATH_MAX is 4096.
    const std::string segment_ = std::string(200, 'd');
    std::size_t levels_ = 0;
};

TEST(audio_files_far_down, names_past_path_max_are_warned_about_with_the_reason) {
    if (!audio_files_supported()) GTEST_SKIP() << "built without audio file support";
    temp_folder folder;
    const std::string top = folder.make_folder("deep");
    // Declared after the temporary folder and so destroyed before it, which takes the deep nest
    // away before the folder holding it is cleaned up.
    const too_deep_folders deep(top);
    const testing::load_result result = testing::load({top});
    // A folder that yields nothing is a matter for warnings, so the load still counts as ok with
    // no entries.
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.entries.empty());
    const std::string far = "warning $DIR/deep/" + deep.deepest() + "/";
    // Both names are reported, the file and the folder, each with the system's reason. The closing
    // line then says that the input as a whole gave no entry.
    EXPECT_EQ(testing::dump(result, folder.path()),
              far + std::string(250, 'f') + ".flac: skipped: File name too long\n" + far + std::string(250, 'g') +
                  ": skipped: File name too long\n" +
                  "warning $DIR/deep: the folder gave no entry: it holds no audio file that could be read\n");
}

}  // namespace
}  // namespace vantory::player
