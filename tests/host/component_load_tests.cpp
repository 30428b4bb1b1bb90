// Loads the built component library (and a third-party format library) the way the host does,
// then lists and runs its menu commands through the player's registry.
#include <gtest/gtest.h>

#include <filesystem>
#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <memory>
#include <string>
#include <vector>

#include "export/output_format.h"
#include "host/interfaces/main_menu_commands.h"
#include "host/interfaces/preferences_node.h"
#include "host/interfaces/service_lookup.h"
#include "host/interfaces/version_record.h"
#include "player/components/component_loader.h"
#include "player/services/player_host.h"
#include "tests/support/test_file_system.h"
#include "tests/support/test_folder.h"

namespace vantory {
namespace {

using player::load_step;

// A player host with a test file system, a two-entry playlist and a loader that registers
// components in the host's registry. A test loads libraries, runs commands from the menu object
// and reads the result out of the host's files or messages. When it ends, the libraries are
// unloaded and the host's ledger must show no reference still held.
class component_load_test : public ::testing::Test {
protected:
    component_load_test() : loader(std::make_unique<player::component_loader>(host.services())) {
        host.add_test_file_system();
        host.dialog_answer = "out.txt";
        // The second line carries a colour code between two \x03 characters. Its literal is split
        // because a hex escape takes in every hex digit that follows: unsplit, "\x03ff0000" would
        // be read as one escape.
        for (const char* line : {"Alpha - First\t1:01", "Beta - Second \x03" "ff0000\x03" "red\t10:00"}) {
            player::playlist_entry entry;
            entry.fields["line"] = line;
            entry.length = 61.0;
            host.playlist().entries.append(entry);
        }
        // The spec is ignored and the stored line answered, so the expected output does not depend
        // on title formatting. Each entry needs a "line" field, since the result of find is
        // dereferenced at once.
        host.playlist().formatter = [](const player::compact_playlist& entries, int32_t index, const char*,
                                       std::string& out) {
            out = *entries.fields(size_t(index)).find("line");
            return true;
        };
    }
    // Unloading comes before the ledger is read, because components may keep references until
    // then. A test that has already reset the loader can still end here, as a second reset does
    // nothing.
    ~component_load_test() override {
        loader.reset();
        EXPECT_EQ(host.ledger().outstanding(), 0) << "the component kept a reference after unloading";
    }

    // A failed ASSERT returns from this helper only; the test that called it runs on.
    void load(const std::string& path) {
        const player::load_result result = loader->load(path);
        ASSERT_TRUE(result) << result.message;
        EXPECT_TRUE(result.message.empty());
    }
    // The first component's menu commands, with one reference held by the test.
    service_holder<main_menu_commands> menu() {
        // The object's code is in the loaded library, so the holder has to be released before the
        // loader is reset.
        return create_service<main_menu_commands>(host.services());
    }
    // The marker text tells a file that was not written from one written empty.
    std::string written(const std::string& path) {
        const auto found = host.files().contents.find(path);
        return found == host.files().contents.end() ? std::string("<not written>") : found->second;
    }

    testing::test_host host;  // outlives the loader: the components give references back to it
    // Held by pointer so that the libraries can be unloaded while the host is still there to be
    // examined.
    std::unique_ptr<player::component_loader> loader;
};

TEST_F(component_load_test, the_built_component_registers_its_services_and_runs_both_commands) {
    load(VANTORY_COMPONENT_FILE);
    EXPECT_EQ(loader->size(), 1u);
    player::registry& services = host.services();
    EXPECT_EQ(services.service_count(output_format::id), 2);
    EXPECT_EQ(services.service_count(main_menu_commands::id), 1);
    EXPECT_EQ(services.service_count(preferences_node::id), 1);
    EXPECT_EQ(services.service_count(version_record::id), 1);

    service_holder<version_record> version = create_service<version_record>(services);
    ASSERT_TRUE(version);
    growable_string file_name;
    version->get_module_file_name(file_name);
    EXPECT_STREQ(file_name.get_text(), VANTORY_COMPONENT_FILE_NAME);

    auto commands = menu();
    ASSERT_TRUE(commands);
    // The extended interface belongs to the same object, so the query must answer the very same
    // address.
    EXPECT_EQ(commands->query(main_menu_commands::extended_id), commands.get());
    ASSERT_EQ(commands->get_item_count(), 2);
    const char* const paths[] = {"Playlist/Output/Plain Text", "Playlist/Output/HTML"};
    for (int32_t index = 0; index < 2; ++index) {
        growable_string path;
        commands->get_item_path(index, path);
        EXPECT_STREQ(path.get_text(), paths[index]);
    }

    // The dialog's answer becomes the path of the written file, so it is set anew before each
    // command; otherwise both exports would go to one name.
    host.dialog_answer = "list.txt";
    commands->execute(0, 0);
    host.dialog_answer = "list.html";
    commands->execute(1, 0);
    EXPECT_TRUE(host.messages().messages.empty());

    const std::string text = written("list.txt");
    EXPECT_NE(text.find("Alpha - First"), std::string::npos) << text;
    // The colour code is gone from the plain text: "Second \x03ff0000\x03red" comes out as "Second
    // red".
    EXPECT_NE(text.find("Beta - Second red"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::string page = written("list.html");
    EXPECT_NE(page.find("<html"), std::string::npos) << page;
    EXPECT_NE(page.find("Alpha - First"), std::string::npos) << page;

    // The HTML header kept the playlist service; unloading gives it back (checked at the end).
    commands.reset();
    // The test's own holders are emptied before the count below, so that what is left is the
    // component's, and before the unload, since a later release would call code that is no longer
    // there.
    version.reset();
    EXPECT_GT(host.ledger().outstanding(), 0);
    loader.reset();
    // The registry outlives the library, so a null answer shows that unloading took the factories
    // out as well.
    EXPECT_EQ(host.services().create_service(output_format::id, 0), nullptr)
        << "a factory of an unloaded library still answers";
}

TEST_F(component_load_test, write_errors_are_reported_under_the_component_file_name) {
    load(VANTORY_COMPONENT_FILE);
    // Only a file system that refuses to open is left.
    host.services().remove_all(file_system_service::id);
    testing::test_file_system_settings refusing;
    refusing.refuse_open = true;
    host.add_test_file_system(refusing);

    // The temporary holder lives to the end of the statement, which keeps the menu object
    // referenced while the command runs. The path in the expected message, "out.txt", is the
    // fixture's dialog answer.
    menu()->execute(0, 0);
    ASSERT_EQ(host.messages().messages.size(), 1u);
    const player::shown_message& message = host.messages().messages[0];
    EXPECT_EQ(message.severity, 3);
    EXPECT_EQ(message.text, "Error writing to file: \"out.txt\"");
    EXPECT_EQ(message.source, VANTORY_COMPONENT_FILE_NAME);
}

TEST_F(component_load_test, a_third_party_format_adds_a_command_one_level_deeper) {
    load(VANTORY_COMPONENT_FILE);
    // Loaded second, so its format follows the component's two and its command gets index 2.
    load(VANTORY_TEST_FORMAT_PLUGIN_FILE);
    EXPECT_EQ(loader->size(), 2u);

    auto commands = menu();
    ASSERT_EQ(commands->get_item_count(), 3);
    // The third format adds "A/B" to the common path. Its slash makes one more menu level, so the
    // name shown is only the part after the last slash, "B". It has no description, and the call
    // must say so by answering false.
    const struct {
        const char* path;
        const char* shown;
        bool described;
    } rows[] = {
        {"Playlist/Output/Plain Text", "Plain Text", true},
        {"Playlist/Output/HTML", "HTML", true},
        {"Playlist/Output/A/B", "B", false},
    };
    for (int32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(rows[index].path);
        growable_string path;
        commands->get_item_path(index, path);
        EXPECT_STREQ(path.get_text(), rows[index].path);
        growable_string shown;
        // Starts with all bits set, so that the 0 expected below proves the call wrote the flags.
        uint32_t flags = 0xFFFFFFFFu;
        EXPECT_TRUE(commands->get_display_info(index, 0, shown, &flags));
        EXPECT_STREQ(shown.get_text(), rows[index].shown);
        EXPECT_EQ(flags, 0u);
        growable_string description;
        EXPECT_EQ(commands->get_item_description(index, description), rows[index].described);
    }

    host.dialog_answer = "list.ab";
    commands->execute(2, 0);
    // This format receives the lines as the formatter made them, colour codes included, and ends
    // them with a bare line feed.
    EXPECT_EQ(written("list.ab"), "A/B:\nAlpha - First\t1:01\nBeta - Second \x03" "ff0000\x03" "red\t10:00\n");
    ASSERT_EQ(host.dialog_requests.size(), 1u);
    EXPECT_EQ(host.dialog_requests[0].filter, "Slash|*.ab");
}

TEST_F(component_load_test, a_library_named_again_by_any_name_is_loaded_once_with_a_warning) {
    namespace fs = std::filesystem;
    const fs::path library(VANTORY_COMPONENT_FILE);
    const fs::path folder = testing::test_folder_path("vantory-load-again");
    // Clears what an interrupted run may have left, since creating a link throws when its name is
    // taken.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The second name is the same path spelled differently: "/lib/x.so" becomes "/lib/./x.so".
    std::vector<std::string> names = {library.string(), (library.parent_path() / "." / library.filename()).string()};
#if !defined(_WIN32)
    fs::create_symlink(library, folder / "link.so");
    // A hard link is a full name of its own that resolves to no other path, so comparing resolved
    // paths would not catch it; the files themselves have to be compared.
    fs::create_hard_link(library, folder / "hard-link.so");
    names.push_back((folder / "link.so").string());
    names.push_back((folder / "hard-link.so").string());
#endif
    load(VANTORY_COMPONENT_FILE);
    for (const std::string& name : names) {
        const player::load_result again = loader->load(name);
        // A repeated load counts as a success and leaves its reason in the warning, so a caller
        // that looks only at failures would not notice it.
        EXPECT_TRUE(again) << name << ": " << again.message;
        EXPECT_NE(again.warning.find("not loaded again"), std::string::npos) << name << ": " << again.warning;
    }
    EXPECT_EQ(loader->size(), 1u);
    // Registering the component twice would have made this 4.
    EXPECT_EQ(host.services().service_count(output_format::id), 2);
    load(VANTORY_TEST_FORMAT_PLUGIN_FILE);  // another library still loads
    EXPECT_EQ(loader->size(), 2u);
    fs::remove_all(folder);
}

TEST_F(component_load_test, another_copy_of_a_loaded_component_is_skipped_with_a_warning) {
    namespace fs = std::filesystem;
    const fs::path folder = testing::test_folder_path("vantory-load-copy");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path copy = folder / "libvantory-copy.so";
    // The copy is a separate file, so neither its path nor its identity on disk matches the loaded
    // one. The warning expected below names the component instead, along with both files.
    fs::copy_file(VANTORY_COMPONENT_FILE, copy);
    load(VANTORY_COMPONENT_FILE);
    const player::load_result again = loader->load(copy.string());
    EXPECT_TRUE(again) << again.message;
    EXPECT_EQ(again.warning, "\"" + copy.string() + "\" is another copy of the component \"Vantory\" of \"" +
                                 VANTORY_COMPONENT_FILE + "\": it is not loaded");
    EXPECT_EQ(loader->size(), 1u);
    EXPECT_EQ(host.services().service_count(output_format::id), 2);
    EXPECT_EQ(host.services().service_count(version_record::id), 1);
    fs::remove_all(folder);
}

#if !defined(_WIN32)
// A library is opened only when it is a regular file that no one but root and the user could
// have changed: its constructors would run before any later check.
TEST_F(component_load_test, libraries_others_could_have_changed_are_never_opened) {
    namespace fs = std::filesystem;
    const fs::path folder = testing::test_folder_path("vantory-load-trust");
    fs::remove_all(folder);
    fs::create_directories(folder / "components");
    // Makes the parent folders too, so a folder's own mode can be changed only after the first
    // copy into it. The file's mode is set afterwards with permissions, which the umask does not
    // affect.
    const auto copy = [](const fs::path& to, fs::perms mode) {
        fs::create_directories(to.parent_path());
        fs::copy_file(VANTORY_TEST_FORMAT_PLUGIN_FILE, to);
        fs::permissions(to, mode);
    };
    // Mode 0600. Adding write for others gives 0602 and write for the group 0620, the modes quoted
    // in the messages below.
    const fs::perms owner_only = fs::perms::owner_read | fs::perms::owner_write;
    // An ordinary blocking open of a FIFO without a writer would hang the test instead of failing
    // it.
    ASSERT_EQ(::mkfifo((folder / "fifo.so").c_str(), 0600), 0);
    copy(folder / "anyone.so", owner_only | fs::perms::others_write);
    copy(folder / "group.so", owner_only | fs::perms::group_write);
    copy(folder / "open/in-open-folder.so", owner_only);
    // The library keeps mode 0600, but anyone who can write to its folder could put another file
    // in its place, so the message names the folder.
    fs::permissions(folder / "open", fs::perms::all);
    copy(folder / "outside.so", owner_only);
    // A relative target is resolved from the link's own folder, so this one leads out of
    // "components" to the file beside it.
    fs::create_symlink("../outside.so", folder / "components/link-out.so");
    copy(folder / "components/other-user.so", owner_only);
    // Giving a file to another user takes root, so the ownership case runs only then.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((folder / "components/other-user.so").c_str(), 65534, 65534), 0);
    }

    const std::string components = (folder / "components").string();
    const struct {
        std::string path;
        std::string folder;
        load_step step;
        std::string says;
    } rows[] = {
        {(folder / "fifo.so").string(), "", load_step::open, "it is not a regular file"},
        {(folder / "anyone.so").string(), "", load_step::untrusted,
         "\"" + (folder / "anyone.so").string() + "\" may be changed by anyone (mode 0602)"},
        {(folder / "group.so").string(), "", load_step::untrusted,
         "\"" + (folder / "group.so").string() + "\" may be changed by its group (mode 0620)"},
        {(folder / "open/in-open-folder.so").string(), "", load_step::untrusted,
         "\"" + (folder / "open").string() + "\" may be changed by anyone (mode 0777)"},
        {(folder / "components/link-out.so").string(), components, load_step::untrusted,
         "it is a link to \"" + (folder / "outside.so").string() + "\", out of the components folder"},
    };
    // The folder is empty except in the link's row, where the rule broken is about leaving the
    // folder given.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const player::load_result result = loader->load(row.path, row.folder);
        EXPECT_EQ(result.failed, row.step);
        EXPECT_EQ(result.message, "cannot load the component \"" + row.path + "\": " + row.says);
    }
    if (root) {
        const player::load_result result = loader->load((folder / "components/other-user.so").string(), components);
        EXPECT_EQ(result.failed, load_step::untrusted);
        EXPECT_NE(result.message.find("is owned by user 65534, not by root"), std::string::npos) << result.message;
    }
    EXPECT_EQ(loader->size(), 0u);
    EXPECT_EQ(host.services().service_count(output_format::id), 0);

    // A link that stays in the components folder, and a folder with the sticky bit (as /tmp),
    // where no one else can replace what is ours.
    fs::create_symlink("other-user.so", folder / "components/link-in.so");
    if (root) {
        // The next link points at this file, which would still be refused for its owner.
        ASSERT_EQ(::chown((folder / "components/other-user.so").c_str(), 0, 0), 0);
    }
    copy(folder / "sticky/in-sticky-folder.so", owner_only);
    // Mode 1777 is accepted where 0777 was refused above: with the sticky bit, other users cannot
    // rename or delete files they do not own.
    fs::permissions(folder / "sticky", fs::perms::all | fs::perms::sticky_bit);
    for (const fs::path& path : {folder / "components/link-in.so", folder / "sticky/in-sticky-folder.so"}) {
        const player::load_result result = loader->load(path.string(), path.parent_path().string());
        EXPECT_TRUE(result) << result.message;
    }
    // Both files are copies of one plug-in and both are loaded, unlike the component's copy in the
    // test before, so equal contents alone do not make a library a duplicate.
    EXPECT_EQ(loader->size(), 2u);
    loader.reset();
    fs::remove_all(folder);
}
#endif

TEST_F(component_load_test, libraries_it_cannot_use_are_refused_at_the_failing_step) {
    // One library for each way to fail: no such file, no entry function, a client version that is
    // not accepted, and an entry function that answers null.
    const struct {
        const char* path;
        load_step step;
        const char* says;
    } rows[] = {
        {"/nonexistent/libnothing.so", load_step::open, "/nonexistent/libnothing.so"},
        {VANTORY_NO_ENTRY_LIBRARY_FILE, load_step::symbol, "ambrel_get_interface"},
        {VANTORY_WRONG_VERSION_PLUGIN_FILE, load_step::version, "client version 34"},
        {VANTORY_NULL_CLIENT_PLUGIN_FILE, load_step::null_interface, "no client interface"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const player::load_result result = loader->load(row.path);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.failed, row.step);
        // The message has to name the library as well as the reason, so that a user with several
        // components can tell which one failed.
        EXPECT_NE(result.message.find(row.path), std::string::npos) << result.message;
        EXPECT_NE(result.message.find(row.says), std::string::npos) << result.message;
    }
    // A refused library must leave nothing behind, neither in the loader's count nor among the
    // registered services.
    EXPECT_EQ(loader->size(), 0u);
    EXPECT_EQ(host.services().service_count(output_format::id), 0);
}

}  // namespace
}  // namespace vantory
