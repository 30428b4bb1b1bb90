// Exports of a 100-entry playlist through the component's own menu commands while the host
// fails: a write that stops at any byte, a file that cannot be opened, tracks without
// information, format factories that answer null. The player's ledger shows every player
// object given back; a format object of the component that is never released shows as a leak
// in the sanitizer build.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "export/output_format.h"
#include "host/interfaces/entry_export.h"
#include "host/interfaces/host_access.h"
#include "host/interfaces/service_factory.h"
#include "kit/allocation_fault_hook.h"
#include "player/services/local_file_system.h"
#include "player/formatting/title_formatting.h"
#include "tests/hardening/registered_component.h"
#include "tests/support/component_fixture.h"
#include "tests/support/test_folder.h"

namespace vantory {
namespace {

using testing::test_file_system_settings;

const char* const write_error = "Error writing to file: \"out.txt\"";

// Titles that exercise what the formats rewrite: entities, colour codes, tabs, trailing
// spaces, multi-byte characters.
const char* const titles[] = {
    "Plain", "Rock & Roll <Live>", "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "\x03" "ff0000\x03Red\x03\x03",
    "Trailing   ", "In\ttab", "\xF0\x9F\x8E\xB5 Song", "AT&amp;T"};

class fault_injection_test : public testing::component_fixture {
protected:
    fault_injection_test() {
        component = testing::register_component(host.services());
        for (int index = 0; index < 100; ++index) {
            player::playlist_entry entry;
            entry.fields["artist"] = "Artist " + std::to_string(index % 7);
            entry.fields["title"] = titles[index % (sizeof titles / sizeof *titles)];
            entry.location = "/music/track" + std::to_string(index) + ".flac";
            // Lengths in whole seconds, so that the page's sums are exact; every ninth unknown.
            if (index % 9 != 4) entry.length = 30 + (index * 37) % 600;
            host.playlist().entries.append(entry);
        }
        player::use_title_formatting(host.playlist(),
                                     player::compile_title_format(player::default_display_format));
    }

    // Runs command `command` with `settings` as the only file system; answers the bytes
    // written to out.txt, "<not written>" when there are none, and checks that the run left
    // nothing behind: no file object, no line, and, once the component has given back the
    // services it keeps, no reference to any player object.
    std::string export_with(int32_t command, const test_file_system_settings& settings) {
        host.services().remove_all(file_system_service::id);
        host.add_test_file_system(settings);
        host.files().contents.clear();
        host.messages().messages.clear();
        component.menu->execute(command, 0);
        EXPECT_EQ(host.files().open_objects, 0) << "a file object was not released";
        EXPECT_TRUE(component.menu->lines().empty()) << "the run kept its lines";
        release_kept_services();
        EXPECT_EQ(host.ledger().outstanding(), 0) << "a reference handed out was not given back";
        return written();
    }

    // Expects exactly one message, the write error of out.txt.
    void expect_one_write_error(const std::string& what) {
        ASSERT_EQ(host.messages().messages.size(), 1u) << what;
        const player::shown_message& message = host.messages().messages[0];
        EXPECT_EQ(message.text, write_error) << what;
        EXPECT_EQ(message.severity, 3) << what;
        EXPECT_EQ(message.source, "libvantory.so") << what;
    }

    testing::registered_component component;
};

TEST_F(fault_injection_test, a_write_failing_at_any_byte_leaves_that_prefix_and_one_message) {
    for (const char* format : {"HTML", "Plain Text"}) {
        const int32_t command = component.command_index(format);
        ASSERT_GE(command, 0) << format;
        const std::string whole = export_with(command, {});
        ASSERT_TRUE(host.messages().messages.empty()) << format;
        ASSERT_GT(whole.size(), 1000u) << format;
        for (size_t fail_after = 0; fail_after < whole.size(); ++fail_after) {
            const std::string what = std::string(format) + " failing after " + std::to_string(fail_after);
            test_file_system_settings failing;
            failing.fail_after_bytes = int64_t(fail_after);
            const std::string cut = export_with(command, failing);
            // The file holds exactly what was taken: nothing after the failure is written.
            ASSERT_EQ(cut, whole.substr(0, fail_after)) << what;
            expect_one_write_error(what);
            if (HasFailure()) return;
        }
        test_file_system_settings exact;
        exact.fail_after_bytes = int64_t(whole.size());
        EXPECT_EQ(export_with(command, exact), whole) << format;
        EXPECT_TRUE(host.messages().messages.empty()) << format;
    }
}

TEST_F(fault_injection_test, a_file_that_cannot_be_opened_is_reported_once_and_nothing_is_formatted) {
    const struct {
        const char* what;
        test_file_system_settings settings;
    } rows[] = {
        {"open refused", {"", "", /*refuse_open=*/true}},
        {"no file object", {"", "", false, /*refuse_create=*/true}},
        {"no file system claims the path", {"elsewhere:/", ""}},
    };
    host.playlist().observed.log_calls = true;
    for (const char* format : {"HTML", "Plain Text"}) {
        for (const auto& row : rows) {
            const std::string what = std::string(format) + ": " + row.what;
            host.playlist().observed.calls.clear();
            EXPECT_EQ(export_with(component.command_index(format), row.settings), "<not written>") << what;
            expect_one_write_error(what);
            EXPECT_TRUE(host.playlist().observed.calls.empty()) << what;
        }
    }
}

// Runs `command` with the `n`-th allocation of a growable text failing; answers whether that
// allocation was reached (a run that makes fewer allocations than `n` fails nothing).
bool ran_with_failing_allocation(int64_t n, const std::function<void()>& command) {
    const uint32_t before = allocation_failures();
    fail_nth_allocation(n);
    command();
    fail_nth_allocation(0);
    return allocation_failures() != before;
}

TEST_F(fault_injection_test, memory_failing_anywhere_gives_the_whole_file_or_one_message_and_an_abandoned_file) {
    for (const char* format : {"HTML", "Plain Text"}) {
        const int32_t command = component.command_index(format);
        const std::string whole = export_with(command, {});
        int failed_runs = 0;
        for (int64_t n = 1;; ++n) {
            const std::string what = std::string(format) + ", allocation " + std::to_string(n) + " failing";
            host.files().disposed.clear();
            std::string out;
            if (!ran_with_failing_allocation(n, [&] { out = export_with(command, {}); })) {
                EXPECT_EQ(out, whole) << what;
                break;
            }
            if (out == "<not written>" || !host.files().disposed.empty()) {
                // Failed before the file was opened, or abandoned it: said once either way.
                if (out != "<not written>") {
                    EXPECT_EQ(host.files().disposed, std::vector<std::string>{"out.txt"}) << what;
                    expect_one_write_error(what);
                } else {
                    // The dialog's answer itself may be what was lost.
                    ASSERT_EQ(host.messages().messages.size(), 1u) << what;
                    EXPECT_EQ(host.messages().messages[0].text.rfind("Error writing to file: \"", 0), 0u) << what;
                }
                ++failed_runs;
            } else {
                // Only a failure the run could make up for passes: then the file is whole.
                EXPECT_EQ(out, whole) << what;
                EXPECT_TRUE(host.messages().messages.empty()) << what;
            }
            if (HasFailure()) return;
        }
        EXPECT_GT(failed_runs, 0) << format;
    }
}

TEST_F(fault_injection_test, a_host_that_cannot_hand_out_every_track_or_format_every_entry_fails_the_run) {
    const auto formatter = host.playlist().formatter;
    const struct {
        const char* what;
        size_t handles_fail_from;
        int32_t unformattable_entry;  // -1: none
        bool fails_the_text_export;   // the text format reads no track handles
    } rows[] = {
        {"no handle from entry 50 on", 50, -1, false},
        {"no handle at all", 0, -1, false},
        {"entry 37 not formatted", size_t(-1), 37, true},
    };
    for (const auto& row : rows) {
        host.playlist().handles_fail_from = row.handles_fail_from;
        host.playlist().formatter = [&](const player::compact_playlist& entries, int32_t index,
                                        const char* spec, player::entry_text& out) {
            return index != row.unformattable_entry && formatter(entries, index, spec, out);
        };
        for (const char* format : {"HTML", "Plain Text"}) {
            const std::string what = std::string(row.what) + ", " + format;
            host.files().disposed.clear();
            export_with(component.command_index(format), {});
            const bool fails = std::string(format) == "HTML" || row.fails_the_text_export;
            EXPECT_EQ(host.files().disposed.size(), fails ? 1u : 0u) << what;
            const auto& messages = host.messages().messages;
            const bool player_spoke = row.unformattable_entry < 0 && std::string(format) == "HTML";
            ASSERT_EQ(messages.size(), (fails ? 1u : 0u) + (player_spoke ? 1u : 0u)) << what;
            if (player_spoke) {
                EXPECT_EQ(messages[0].source, "player") << what;
            }
            if (fails) {
                EXPECT_EQ(messages.back().text, write_error) << what;
            }
        }
    }
}

// The same faults against the real local file system: a run that fails must leave an earlier
// file of the target's name as it was, and no other file. A file the component gives up on for
// want of memory gets the file system's reason line before the component's message, as a
// write that fails does.
TEST_F(fault_injection_test, on_the_local_file_system_a_failed_run_leaves_the_earlier_file_as_it_was) {
    namespace fs = std::filesystem;
    const fs::path folder = testing::test_folder_path("vantory-fault-injection-local");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "out.txt";
    const auto read = [&target] {
        std::ifstream in(target, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    host.services().remove_all(file_system_service::id);
    std::vector<std::string> reasons;
    host.add_file_system(
        new player::local_file_system(host.ledger(), nullptr, [&reasons](const std::string& line) { reasons.push_back(line); }));
    host.dialog_answer = target.string();
    const int32_t command = component.command_index("HTML");
    component.menu->execute(command, 0);
    const std::string whole = read();
    ASSERT_GT(whole.size(), 1000u);

    int failed_runs = 0;
    int runs_with_reason = 0;
    for (int64_t n = 1;; n += 5) {
        const std::string what = "allocation " + std::to_string(n) + " failing";
        std::ofstream(target, std::ios::binary) << "earlier export";
        host.messages().messages.clear();
        reasons.clear();
        if (!ran_with_failing_allocation(n, [&] { component.menu->execute(command, 0); })) break;
        if (host.messages().messages.empty()) {
            EXPECT_EQ(read(), whole) << what;
            EXPECT_TRUE(reasons.empty()) << what;
        } else {
            EXPECT_EQ(host.messages().messages.size(), 1u) << what;
            EXPECT_EQ(read(), "earlier export") << what;
            // Before the file is opened there is no file to give a reason; after, one line.
            ASSERT_LE(reasons.size(), 1u) << what;
            if (!reasons.empty()) {
                EXPECT_EQ(reasons[0], "cannot write \"" + target.string() + "\": Cannot allocate memory") << what;
                ++runs_with_reason;
            }
            ++failed_runs;
        }
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"out.txt"}) << what;
        if (HasFailure()) break;
    }
    EXPECT_GT(failed_runs, 0);
    EXPECT_GT(runs_with_reason, 0);
    release_kept_services();
    fs::remove_all(folder);
}

// The page's statistics line for a total of `seconds` whole seconds.
std::string playlist_length_line(int64_t seconds) {
    return "Playlist length: <span class=\"hilite\">" + std::to_string(seconds / 3600) +
           "</span> hours <span class=\"hilite\">" + std::to_string(seconds % 3600 / 60) +
           "</span> minutes <span class=\"hilite\">" + std::to_string(seconds % 60) + "</span> seconds.\r\n";
}

TEST_F(fault_injection_test, tracks_without_information_count_as_unknown_whichever_they_are) {
    const int32_t command = component.command_index("HTML");
    const size_t count = host.playlist().entries.size();
    std::vector<std::set<size_t>> subsets = {{}};
    std::set<size_t> all;
    for (size_t index = 0; index < count; ++index) all.insert(index);
    subsets.push_back(all);
    std::mt19937 random(7);
    for (int draw = 0; draw < 40; ++draw) {
        std::set<size_t> subset;
        const auto share = random() % 100;
        for (size_t index = 0; index < count; ++index) {
            if (random() % 100 < share) subset.insert(index);
        }
        subsets.push_back(subset);
    }

    const std::string lines_marker = "<div class=\"hilite\">Playlist files:</div>\r\n";
    std::string reference_lines;
    for (const std::set<size_t>& subset : subsets) {
        host.playlist().entries_without_info = subset;
        const int32_t handle_batches = host.playlist().observed.release_handles_calls;
        const std::string page = export_with(command, {});
        const std::string what = std::to_string(subset.size()) + " entries without information";
        EXPECT_TRUE(host.messages().messages.empty()) << what;
        EXPECT_EQ(host.playlist().observed.release_handles_calls, handle_batches + 1) << what;
        EXPECT_EQ(host.playlist().observed.info_reads_outside_lock, 0) << what;

        int64_t total = 0;
        unsigned unknown = 0;
        for (size_t index = 0; index < count; ++index) {
            const player::playlist_entry entry = host.playlist().entries.entry(index);
            if (subset.count(index) || !entry.has_known_length()) {
                ++unknown;
            } else {
                total += int64_t(entry.length);
            }
        }
        EXPECT_NE(page.find(playlist_length_line(total)), std::string::npos) << what << "\n" << page;
        const std::string unknown_line =
            "(<span class=\"hilite\">" + std::to_string(unknown) + "</span> tracks of unknown length)\r\n";
        if (unknown == 0) {
            EXPECT_EQ(page.find("unknown length"), std::string::npos) << what << "\n" << page;
        } else {
            EXPECT_NE(page.find(unknown_line), std::string::npos) << what << "\n" << page;
        }

        // The entries' lines do not depend on what the host knows of the tracks.
        const size_t lines_start = page.find(lines_marker);
        ASSERT_NE(lines_start, std::string::npos) << what;
        if (reference_lines.empty()) reference_lines = page.substr(lines_start);
        EXPECT_EQ(page.substr(lines_start), reference_lines) << what;
    }
}

// A factory in the player's registry that answers null whenever `fails` says so.
void add_failing_format(player::registry& services, std::function<bool()> fails,
                        std::function<service_base*()> otherwise = [] { return nullptr; }) {
    services.add(output_format::id, [fails, otherwise]() -> service_base* {
        return fails() ? nullptr : otherwise();
    });
}

TEST_F(fault_injection_test, a_format_factory_answering_null_makes_commands_from_it_on_do_nothing) {
    const struct {
        const char* what;
        bool before_the_component;
    } rows[] = {{"null format registered first", true}, {"null format registered last", false}};
    for (const auto& row : rows) {
        testing::test_host fresh_host;  // a registry of its own for each order
        set_current_host(&fresh_host.services());
        if (row.before_the_component) add_failing_format(fresh_host.services(), [] { return true; });
        const testing::registered_component registered = testing::register_component(fresh_host.services());
        if (!row.before_the_component) add_failing_format(fresh_host.services(), [] { return true; });
        for (size_t index = 0; index < host.playlist().entries.size(); ++index) {
            fresh_host.playlist().entries.append(host.playlist().entries.entry(index));
        }
        player::use_title_formatting(fresh_host.playlist(),
                                     player::compile_title_format(player::default_display_format));
        fresh_host.add_test_file_system();
        fresh_host.dialog_answer = "out.txt";

        // The registry walk stops at the first null answer, so from that command on there is
        // no format: no path, not shown, and running it asks nothing and writes nothing.
        const int32_t first_null = row.before_the_component ? 0 : 2;
        ASSERT_EQ(registered.menu->get_item_count(), 3) << row.what;
        for (int32_t command = 0; command < 3; ++command) {
            const std::string what = std::string(row.what) + ", command " + std::to_string(command);
            const bool has_format = command < first_null;
            growable_string path("untouched");
            registered.menu->get_item_path(command, path);
            EXPECT_EQ(path.is_empty(), !has_format) << what << ": " << path.get_text();
            growable_string name;
            uint32_t flags = 99;
            EXPECT_EQ(registered.menu->get_display_info(command, 0, name, &flags), has_format) << what;
            growable_string description;
            EXPECT_EQ(registered.menu->get_item_description(command, description), has_format) << what;

            fresh_host.files().contents.clear();
            fresh_host.dialog_requests.clear();
            registered.menu->execute(command, 0);
            EXPECT_EQ(fresh_host.dialog_requests.size(), has_format ? 1u : 0u) << what;
            EXPECT_EQ(fresh_host.files().contents.count("out.txt"), has_format ? 1u : 0u) << what;
            EXPECT_TRUE(fresh_host.messages().messages.empty()) << what;
            EXPECT_TRUE(registered.menu->lines().empty()) << what;
        }
        release_kept_services();
        EXPECT_EQ(fresh_host.ledger().outstanding(), 0) << row.what;
        EXPECT_EQ(fresh_host.files().open_objects, 0) << row.what;
        set_current_host(&host.services());
    }
}

TEST_F(fault_injection_test, a_format_factory_that_fails_now_and_then_gives_a_whole_export_or_none) {
    // The component's format factories wrapped so that a third of their answers are null.
    host.services().remove_all(output_format::id);
    std::mt19937 random(11);
    std::vector<std::function<service_base*()>> originals;
    client_interface* client = ambrel_get_interface(&host.services(), 0);
    for (service_factory* factory = client->get_factory_list(); factory; factory = factory->get_next()) {
        if (!same_class(factory->get_class_id(), output_format::id)) continue;
        add_failing_format(host.services(), [&random] { return random() % 3 == 0; },
                           [factory] { return factory->create(); });
    }
    const int32_t formats = host.services().service_count(output_format::id);
    ASSERT_EQ(formats, 2);

    std::vector<std::string> whole(2);
    int whole_runs = 0;
    int empty_runs = 0;
    for (int run = 0; run < 200; ++run) {
        const int32_t command = run % formats;
        host.dialog_requests.clear();
        const std::string out = export_with(command, {});
        const std::string what = "run " + std::to_string(run);
        EXPECT_TRUE(host.messages().messages.empty()) << what;
        if (out == "<not written>") {
            EXPECT_TRUE(host.dialog_requests.empty()) << what;
            ++empty_runs;
            continue;
        }
        if (whole[size_t(command)].empty()) whole[size_t(command)] = out;
        EXPECT_EQ(out, whole[size_t(command)]) << what;
        ++whole_runs;
    }
    EXPECT_GT(whole_runs, 0);
    EXPECT_GT(empty_runs, 0);
}

}  // namespace
}  // namespace vantory
