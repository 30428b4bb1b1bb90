// Folders scanned and audio files read on many threads give what one thread gives: the same
// entries, warnings and progress calls, in the same order. Also run under ThreadSanitizer (scripts/sanitizers).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "player/tags/audio_tags.h"
#include "player/threads/thread_start.h"
#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::temp_folder;
using testing::with_tags;


// lib/ holds 3,000 FLAC files in 30 folders with tags of their own, every 97th one cut short
// and every 89th one text in an audio file's clothes; list.m3u8 names 1,000 of them and some
// that are missing. Among the folders, what the scan skips or warns about: a link back to lib/
// (a loop), a dangling link, a FIFO with an audio file's name, a hidden folder, a file with no
// reader, folders nested deeper and a CUE sheet that lists one of the files.
class parallel_tags : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!audio_files_supported() || !testing::have_program("sox") || !testing::have_program("metaflac")) return;
        folder_ = std::make_unique<temp_folder>();
        const std::string model = *folder_ / "model.flac";
        if (!testing::run_command("sox -n -r 8000 -c 1 '" + model + "' trim 0 0.05") ||
            !testing::run_command("metaflac --remove-all-tags '" + model + "'")) {
            folder_.reset();
            return;
        }
        std::ifstream read(model, std::ios::binary);
        const std::string flac((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
        std::string playlist = "#EXTM3U\n";
        for (int file = 0; file < 3000; ++file) {
            const std::string name = "lib/disc " + std::to_string(file / 100) + "/track " + std::to_string(file) + ".flac";
            std::string bytes = with_tags(flac, {"ARTIST=Artist " + std::to_string(file % 17),
                                                 "TITLE=Title " + std::to_string(file), "GENRE=Rock", "GENRE=Pop",
                                                 "TRACKNUMBER=" + std::to_string(file % 100 + 1) + "/100"});
            if (file % 97 == 5) bytes.resize(30);
            if (file % 89 == 3) bytes = "not audio at all";
            folder_->write(name, bytes);
            if (file % 3 == 0) playlist += "#EXTINF:12,Someone - Listed " + std::to_string(file) + "\n" + name + "\n";
            if (file % 300 == 7) playlist += "lib/missing " + std::to_string(file) + ".flac\n";
        }
        folder_->write("list.m3u8", playlist);
        namespace fs = std::filesystem;
        fs::create_directory_symlink("..", *folder_ / "lib/disc 3/again");
        fs::create_symlink("nowhere.flac", *folder_ / "lib/disc 5/gone.flac");
        if (::mkfifo((*folder_ / "lib/disc 7/pipe.flac").c_str(), 0600) != 0) folder_.reset();
        if (!folder_) return;
        folder_->write("lib/disc 9/.hidden/x.flac", flac);
        folder_->write("lib/disc 11/odd.aac", "not read");
        folder_->write("lib/disc 12/deeper/still deeper/track.flac", with_tags(flac, {"TITLE=Deep"}));
        // A folder with no CUE sheet, whose entries are made on threads too.
        for (int file = 0; file < 700; ++file) {
            std::string bytes = with_tags(flac, {"TITLE=Plain " + std::to_string(file)});
            if (file % 101 == 50) bytes.resize(30);
            folder_->write("plain/part " + std::to_string(file / 100) + "/track " + std::to_string(file) + ".flac", bytes);
        }
        folder_->write("lib/disc 13/sheet.cue", "FILE \"track 1300.flac\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Cued\"\n"
                                                "    INDEX 01 00:00:00\n");
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override {
        if (!audio_files_supported()) GTEST_SKIP() << "built without audio file support";
        if (!folder_) GTEST_SKIP() << "sox or metaflac missing, or they failed";
    }

    // The dump of loading the folder and the playlist on `jobs` threads, with every progress call.
    static std::string load_with(std::size_t jobs) {
        std::string calls;
        load_options options;
        options.jobs = jobs;
        options.progress_interval = 7;
        options.progress = [&calls](const load_progress& step) {
            calls += std::to_string(int(step.current)) + " " + std::to_string(step.done) + "/" +
                     std::to_string(step.total) + "\n";
        };
        const testing::load_result result = testing::load({*folder_ / "lib", *folder_ / "list.m3u8"}, options);
        return testing::dump(result, folder_->path()) + calls;
    }

    // The same for plain/ alone, at most `max_entries` of it, with `output` (if not empty) the
    // file the export would replace; what the load found of the output follows the dump, which
    // then leaves out the entries' lengths and fields.
    static std::string load_plain_with(std::size_t jobs, std::size_t max_entries, const std::string& output) {
        load_options options;
        options.jobs = jobs;
        options.max_entries = max_entries;
        output_guard guard;
        if (!output.empty()) {
            guard.target = examine_path(*folder_ / output);
            options.output = &guard;
        }
        const testing::load_result result = testing::load({*folder_ / "plain"}, options);
        std::string found = guard.found;
        for (std::size_t at; (at = found.find(folder_->path())) != std::string::npos;) found.replace(at, folder_->path().size(), "$DIR");
        testing::dump_options parts;
        parts.lengths_and_fields = output.empty();
        return testing::dump(result, folder_->path(), parts) + "output found: " + found + "\n";
    }

    static std::unique_ptr<temp_folder> folder_;
};

std::unique_ptr<temp_folder> parallel_tags::folder_;

TEST_F(parallel_tags, many_threads_give_what_one_gives) {
    const std::string serial = load_with(1);
    // The fixture does what it should: tags read, the bad files warned about and dropped.
    EXPECT_NE(serial.find("  title Title 2999\n"), std::string::npos);
    EXPECT_NE(serial.find(": skipped: "), std::string::npos);
    EXPECT_NE(serial.find("list.m3u8:"), std::string::npos);
    // 3,000 in the folder (one deeper, one a CUE sheet lists instead), 1,000 listed
    EXPECT_NE(serial.find("\n1 4000/4000\n"), std::string::npos);
    for (const char* said : {"(a loop)", "a dangling link", "not a regular file (a FIFO)", "  title Deep\n",
                             "  title Cued\n", "skipped 1 file: .aac 1"}) {
        EXPECT_NE(serial.find(said), std::string::npos) << said;
    }
    EXPECT_EQ(serial.find(".hidden"), std::string::npos);
    for (const std::size_t jobs : {2, 3, 8, 32}) {
        for (int run = 0; run < 5; ++run) {
            const std::string parallel = load_with(jobs);
            ASSERT_EQ(parallel, serial) << jobs << " jobs, run " << run;
        }
    }
}

// Where the entries of the folder are made on threads: the same entries, and the load stops
// at the same place, at the input's limit or at the output. Threads that make the entries read
// their tags as they go, one thread once the inputs are read: a load that finds the output
// leaves them with tags or without.
TEST_F(parallel_tags, a_folder_without_a_sheet_gives_what_one_thread_gives_up_to_where_it_stops) {
    const struct {
        std::size_t max_entries;
        const char* output;
        const char* said;  // in the dump of one thread's load
    } rows[] = {
        {max_input_entries, "", "  title Plain 699\n"},
        {650, "", "more than 650 entries"},
        {max_input_entries, "plain/part 4/track 432.flac", "output found: $DIR/plain -> $DIR/plain/part 4/track 432.flac\n"},
    };
    for (const auto& row : rows) {
        const std::string serial = load_plain_with(1, row.max_entries, row.output);
        EXPECT_NE(serial.find(row.said), std::string::npos) << serial.substr(serial.size() - std::min<std::size_t>(serial.size(), 2000));
        for (const std::size_t jobs : {2, 8, 32}) {
            for (int run = 0; run < 3; ++run) {
                ASSERT_EQ(load_plain_with(jobs, row.max_entries, row.output), serial)
                    << row.said << ", " << jobs << " jobs, run " << run;
            }
        }
    }
}

// A folder with no CUE sheet beside a playlist, read before or after it, its entries made on
// threads: what one thread gives, with a progress line (the tags read once every input is
// read) and without (the threads making the folder's entries read them as they go, and what
// could not be read is told where one thread tells it).
TEST_F(parallel_tags, a_folder_made_on_threads_beside_a_playlist_gives_what_one_thread_gives) {
    const std::vector<std::vector<std::string>> orders = {{"plain", "list.m3u8"}, {"list.m3u8", "plain"}};
    for (const bool progress : {false, true}) {
        for (const std::vector<std::string>& order : orders) {
            const auto load_on = [&order, progress](std::size_t jobs) {
                std::vector<std::string> inputs;
                for (const std::string& input : order) inputs.push_back(*folder_ / input);
                std::string calls;
                load_options options;
                options.jobs = jobs;
                options.progress_interval = 7;
                if (progress) {
                    options.progress = [&calls](const load_progress& step) {
                        calls += std::to_string(int(step.current)) + " " + std::to_string(step.done) + "/" +
                                 std::to_string(step.total) + "\n";
                    };
                }
                return testing::dump(testing::load(inputs, options), folder_->path()) + calls;
            };
            const std::string serial = load_on(1);
            for (const char* said : {"  title Plain 699\n", "plain/part 0/track 50.flac: skipped: ", "list.m3u8:"}) {
                EXPECT_NE(serial.find(said), std::string::npos) << said;
            }
            for (const std::size_t jobs : {2, 8, 32}) {
                for (int run = 0; run < 3; ++run) {
                    ASSERT_EQ(load_on(jobs), serial) << order.front() << " first, progress " << progress << ", "
                                                     << jobs << " jobs, run " << run;
                }
            }
        }
    }
}

// When the system starts fewer threads than asked for, or none, the walk, the entries and the
// tags are what one thread makes of them.
TEST_F(parallel_tags, threads_that_cannot_be_started_change_nothing) {
    const std::string serial = load_plain_with(1, max_input_entries, "");
    for (const int starts : {0, 1, 3, 9}) {
        fail_thread_starts_after(starts);
        const std::string parallel = load_plain_with(8, max_input_entries, "");
        fail_thread_starts_after(-1);
        ASSERT_EQ(parallel, serial) << starts << " threads started";
    }
}

}  // namespace
}  // namespace vantory::player
