// The Windows build of the component, loaded by the player with LoadLibraryW and GetProcAddress
// as a Windows host loads it, writing real files at Windows paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/interfaces/main_menu_commands.h"
#include "host/interfaces/service_lookup.h"
#include "player/components/component_loader.h"
#include "player/services/local_file_system.h"
#include "player/services/player_host.h"
#include "tests/support/test_file_system.h"
#include "tests/formats/golden/example_playlist.h"

namespace vantory {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are on disk, which a byte for byte comparison needs. The
// "<missing>" answer tells an absent file from an empty one in a failure message.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Gives each test a fresh host with the component loaded and the example playlist filled in. Tests
// then act through run_command and look at what reached the host's files and messages.
class component_under_windows : public ::testing::Test {
protected:
    component_under_windows() : loader(std::make_unique<player::component_loader>(host.services())) {
        const player::load_result loaded = loader->load(VANTORY_COMPONENT_FILE);
        EXPECT_TRUE(loaded) << loaded.message;
        auto& playlist = host.playlist();
        for (size_t index = 0; index < testing::example_playlist_size; ++index) {
            player::playlist_entry entry;
            entry.length = testing::example_playlist[index].length;
            playlist.entries.append(entry);
            if (!testing::example_playlist[index].has_info) playlist.entries_without_info.insert(index);
        }
        // The display format gives the listing, any spec the titled text.
        playlist.formatter = [](const player::compact_playlist&, int32_t index, const char* spec,
                                std::string& out) {
            const testing::example_entry& entry = testing::example_playlist[size_t(index)];
            out = spec ? entry.titled : entry.listing;
            return true;
        };
    }
    ~component_under_windows() override {
        // Members are destroyed only after this body has run, so the loader has to go here by
        // hand: otherwise the count below would still include references the component holds.
        loader.reset();
        EXPECT_EQ(host.ledger().outstanding(), 0);
    }

    // Runs menu command `index` (0: Plain Text, 1: HTML) with `path` as the save dialog's answer.
    void run_command(int32_t index, const std::string& path) {
        host.dialog_answer = path;
        service_holder<main_menu_commands> commands = create_service<main_menu_commands>(host.services());
        ASSERT_TRUE(commands);
        commands->execute(index, 0);
    }

    testing::test_host host;  // outlives the loader: the component gives references back to it
    std::unique_ptr<player::component_loader> loader;
};

TEST_F(component_under_windows, writes_the_format_golden_files_byte_for_byte_at_windows_paths) {
    host.add_file_system(new player::local_file_system(host.ledger(), nullptr));
    // A folder with a drive letter, backslashes and a non-ASCII name.
    const fs::path folder = fs::temp_directory_path() /
                            fs::u8path("vantory \xC3\x86r\xC3\xB8 \xE6\x9D\xB1\xE4\xBA\xAC " +
                                       std::to_string(std::random_device{}()));
    // The random number in the name keeps runs on one machine out of each other's folders.
    fs::create_directories(folder);
    // In "C:\Temp" the two characters after the drive letter are ":\". Anything else would mean
    // that the paths below don't have the form this test is about.
    ASSERT_EQ(folder.u8string().substr(1, 2), ":\\") << folder.u8string();
    const struct {
        int32_t command;
        const char* file_name;
        const char* golden;
    } rows[] = {
        {0, "liste \xC3\xA9t\xC3\xA9.txt", "example.txt"},
        {1, "page \xE6\x9D\xB1.html", "example.html"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.golden);
        // The component gets the path as UTF-8 bytes, while the check below opens the file by its
        // decoded Unicode name. Had the bytes been read in another code page, the file would lie
        // under a different name and read_file would answer "<missing>".
        run_command(row.command, folder.u8string() + "\\" + row.file_name);
        EXPECT_EQ(read_file(folder / fs::u8path(row.file_name)),
                  read_file(fs::u8path(std::string(VANTORY_FORMATS_GOLDEN) + "/" + row.golden)));
    }
    EXPECT_TRUE(host.messages().messages.empty());
    // With an error code, remove_all reports a failed cleanup there instead of throwing, so it
    // can't fail the test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// Runs each path twice: first with open accepted, to see the path the file system gets, then with
// open refused, to see the path quoted in the error message.
TEST_F(component_under_windows, windows_paths_reach_the_file_system_and_the_message_unchanged) {
    testing::test_file_system& files = host.add_test_file_system();
    const char* const paths[] = {
        "C:\\Music\\list.txt",
        "c:/Music/list.txt",
        "D:relative\\list.txt",
        "..\\up\\list.txt",
        "\\\\server\\share\\Music\\list.txt",
        "\\\\?\\C:\\Music\\list.txt",
        "C:\\M\xC3\xBAsica\\\xE6\x9D\xB1\xE4\xBA\xAC\\l\xC3\xADsta.txt",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        files.settings().refuse_open = false;
        // The log grows with every open, so it is emptied for each path. The comparison below then
        // also proves that the file was opened exactly once.
        host.files().opened.clear();
        run_command(0, path);
        EXPECT_EQ(host.files().opened, std::vector<std::string>{path});

        // create_file still succeeds with this setting, so the failure comes from open, which
        // answers false before it records anything.
        files.settings().refuse_open = true;
        host.messages().messages.clear();
        run_command(0, path);
        // This has to stop the test when it fails, as the next lines index the first message.
        ASSERT_EQ(host.messages().messages.size(), 1u);
        EXPECT_EQ(host.messages().messages[0].text, std::string("Error writing to file: \"") + path + "\"");
        EXPECT_EQ(host.messages().messages[0].source, "vantory.dll");
    }
}

}  // namespace
}  // namespace vantory
