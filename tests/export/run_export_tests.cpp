/*
 * Drives run_export against a scripted format and a test host, then compares the bytes written
 * with the calls, dialog requests and messages recorded on the way. A test fills in the script and
 * the playlist, runs the export with a format index and a line list, and reads the results
 * afterwards. The format's calls and the playlist's calls are logged apart, so the order is
 * checked within each log and not between the two. Calls, messages and files stay on the host from
 * one run to the next within a test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "export/find_output_format.h"
#include "export/output_format.h"
#include "export/run_export.h"
#include "tests/support/component_fixture.h"
#include "tests/support/scripted_format.h"

namespace vantory {
namespace {

using testing::component_fixture;
using testing::format_script;

class run_export_test : public component_fixture {
protected:
    // The script is registered before a test fills it in. Tests change its header, footer or
    // default spec afterwards and expect the run to see that, so the registration has to refer to
    // this very object and not to a copy.
    run_export_test() {
        script.calls = &format_calls;
        script.live_objects = &live_formats;
        testing::register_scripted_format(host.services(), script);
        host.add_test_file_system();
        // Without the log, the tests that expect no playlist call would pass whatever the run did.
        host.playlist().observed.log_calls = true;
    }
    // Checked after every test, whichever way its run ended: a cancelled, failed or finished
    // export has to hand the caller's line list back empty and release each format it obtained.
    void TearDown() override {
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(live_formats, 0) << "a format was not released";
        component_fixture::TearDown();
    }
    // The log is not cleared between runs, so a test with two runs expects the calls of both in a
    // row.
    const std::vector<std::string>& host_calls() { return host.playlist().observed.calls; }

    format_script script;
    std::vector<std::string> format_calls;
    int live_formats = 0;
    output_line_list lines;
};

// Each line comes out as [its width/the widest]. The widths here are 2 (the span does not count),
// 8 (the tab counts as one) and -1, so the widest is 8. The first line already shows 8, which
// comes from the second: all entries have to be measured before any line is formatted.
TEST_F(run_export_test, writes_header_rewritten_lines_and_footer_in_order) {
    script.header = "H\n";
    script.footer = "F";
    set_lines({"ab\x03x\x03", "a\tlonger", "\x03\xC3\xA9\x03"});
    run_export(0, lines);
    EXPECT_EQ(written(), "H\n[2/8]ab\x03x\x03\n[8/8]a\tlonger\n[-1/8]\x03\xC3\xA9\x03\n" "F");
    // "had" shows what the string passed in still held on entry: the file types at
    // get_default_format, the header at get_footer. A format therefore cannot count on an empty
    // string.
    const std::vector<std::string> expected_format_calls = {
        "get_file_types", "get_default_format had 'Text|*.txt'", "get_header",
        "format_line ab\x03x\x03", "format_line a\tlonger", "format_line \x03\xC3\xA9\x03",
        "get_footer had 'H\n'"};
    EXPECT_EQ(format_calls, expected_format_calls);
    // The count is read once and each entry is formatted once, in order; "null" is the spec of a
    // script without a default format.
    const std::vector<std::string> expected_host_calls = {"get_count", "format_entry 0 null",
                                                          "format_entry 1 null", "format_entry 2 null"};
    EXPECT_EQ(host_calls(), expected_host_calls);
    ASSERT_EQ(host.dialog_requests.size(), 1u);
    EXPECT_EQ(host.dialog_requests[0].title, "Output Playlist As");
    EXPECT_EQ(host.dialog_requests[0].filter, "Text|*.txt");
    EXPECT_TRUE(host.messages().messages.empty());
}

TEST_F(run_export_test, empty_playlist_writes_header_and_footer_only) {
    script.header = "H";
    script.footer = "F";
    run_export(0, lines);
    EXPECT_EQ(written(), "HF");
}

// With no footer set, get_footer answers false while its string still holds "H|". Writing that
// string without heeding the answer would give "H|[1/1]x\nH|".
TEST_F(run_export_test, a_false_footer_does_not_write_the_header_twice) {
    script.header = "H|";
    set_lines({"x"});
    run_export(0, lines);
    EXPECT_EQ(written(), "H|[1/1]x\n");
}

// Set but empty differs from unset: the format answers with no text, and not even a line break may
// be added for it.
TEST_F(run_export_test, empty_header_and_footer_add_nothing) {
    script.header = "";
    script.footer = "";
    set_lines({"x"});
    run_export(0, lines);
    EXPECT_EQ(written(), "[1/1]x\n");
}

// An empty spec has to reach the playlist as '' and a missing one as null; folding the two
// together would lose a format's choice of an empty spec.
TEST_F(run_export_test, an_empty_default_spec_is_a_spec_and_none_is_null) {
    set_lines({"x"});
    script.default_format = "";
    run_export(0, lines);
    script.default_format.reset();
    run_export(0, lines);
    const std::vector<std::string> expected = {"get_count", "format_entry 0 ''", "get_count", "format_entry 0 null"};
    EXPECT_EQ(host_calls(), expected);
}

TEST_F(run_export_test, the_default_spec_reaches_every_entry) {
    set_lines({"x", "y"});
    script.default_format = "%title%";
    run_export(0, lines);
    const std::vector<std::string> expected = {"get_count", "format_entry 0 '%title%'", "format_entry 1 '%title%'"};
    EXPECT_EQ(host_calls(), expected);
}

TEST_F(run_export_test, cancel_touches_nothing) {
    set_lines({"x"});
    // An answer without a value stands for a cancelled dialog. The file types are still asked for,
    // since the dialog's filter is made from them.
    host.dialog_answer.reset();
    run_export(0, lines);
    EXPECT_TRUE(host.files().opened.empty());
    EXPECT_TRUE(host_calls().empty());
    EXPECT_TRUE(host.messages().messages.empty());
    EXPECT_EQ(format_calls, std::vector<std::string>{"get_file_types"});
}

TEST_F(run_export_test, an_unopenable_file_shows_the_path_as_chosen) {
    // The fixture has already added a file system that opens files, so it has to go before the
    // refusing one can decide the outcome.
    host.services().remove_all(file_system_service::id);
    host.add_test_file_system({/*claimed_prefix=*/"", /*canonical_prefix=*/"", /*refuse_open=*/true});
    set_lines({"x"});
    host.dialog_answer = "dir/../%s %n \"odd\".txt";  // printf directives in a path stay text
    run_export(0, lines);
    // The file is opened before the playlist is read, so a refused open costs no formatting.
    EXPECT_TRUE(host_calls().empty());
    ASSERT_EQ(host.messages().messages.size(), 1u);
    const auto& message = host.messages().messages[0];
    EXPECT_EQ(message.text, "Error writing to file: \"dir/../%s %n \"odd\".txt\"");
    EXPECT_EQ(message.severity, 3);
    EXPECT_EQ(message.source, "libvantory.so");
}

// Registration order decides both walks. The first system gives no canonical form, the second
// turns "out.txt" into "mem:/music/out.txt", and the third's "ignored/" must not be used. For that
// path, the claims "mem:/other/" and "nothing/" do not match, so the third system opens it.
TEST_F(run_export_test, open_walks_file_systems_for_the_canonical_form_and_the_claimant) {
    host.services().remove_all(file_system_service::id);
    host.add_test_file_system({"mem:/other/", ""});       // claims nothing we write
    host.add_test_file_system({"nothing/", "mem:/music/"});  // canonicalizes, claims nothing
    host.add_test_file_system({"mem:/music/", "ignored/"});  // second canonicalizer is not asked
    set_lines({"x"});
    run_export(0, lines);
    EXPECT_EQ(host.files().opened, std::vector<std::string>{"mem:/music/out.txt"});
    EXPECT_EQ(written("mem:/music/out.txt"), "[1/1]x\n");
}

// A format that answers the view learns the file's canonical path before its title format is
// asked for; one that does not is not asked (every other test here).
TEST_F(run_export_test, a_format_that_writes_locations_learns_where_the_file_is) {
    script.answers_destination = true;
    host.services().remove_all(file_system_service::id);
    host.add_test_file_system({"mem:/music/", "mem:/music/"});
    set_lines({"x"});
    run_export(0, lines);
    const std::vector<std::string> expected = {"get_file_types", "set_destination mem:/music/out.txt",
                                               "get_default_format had 'Text|*.txt'", "get_header", "format_line x",
                                               "get_footer had ''"};
    EXPECT_EQ(format_calls, expected);
}

TEST_F(run_export_test, no_claimant_is_an_open_failure) {
    host.services().remove_all(file_system_service::id);
    // The path stays "out.txt", which does not start with "mem:/", so no system takes it and the
    // user sees the same message as for a refused open.
    host.add_test_file_system({"mem:/", ""});
    set_lines({"x"});
    run_export(0, lines);
    ASSERT_EQ(host.messages().messages.size(), 1u);
    EXPECT_EQ(host.messages().messages[0].text, "Error writing to file: \"out.txt\"");
}

TEST_F(run_export_test, a_failed_write_stops_the_run_and_is_reported_once) {
    script.header = "HEAD|";
    script.footer = "|FOOT";
    set_lines({"one", "two", "three"});
    const std::string whole = "HEAD|[3/5]one\n[3/5]two\n[5/5]three\n|FOOT";
    // The limits fail the write at the first byte, inside the header, right after its 5 bytes,
    // inside the first line (12 leaves "HEAD|[3/5]on") and at the footer's last byte.
    for (int64_t fail_after : {int64_t(0), int64_t(3), int64_t(5), int64_t(12), int64_t(whole.size() - 1)}) {
        host.services().remove_all(file_system_service::id);
        host.add_test_file_system({"", "", false, false, fail_after});
        host.messages().messages.clear();
        run_export(0, lines);
        EXPECT_EQ(written(), whole.substr(0, size_t(fail_after))) << fail_after;
        ASSERT_EQ(host.messages().messages.size(), 1u) << fail_after;
        EXPECT_EQ(host.messages().messages[0].text, "Error writing to file: \"out.txt\"");
    }
    host.services().remove_all(file_system_service::id);
    // A limit equal to the whole output is just enough, so nothing may be reported.
    host.add_test_file_system({"", "", false, false, int64_t(whole.size())});
    host.messages().messages.clear();
    run_export(0, lines);
    EXPECT_EQ(written(), whole);
    EXPECT_TRUE(host.messages().messages.empty());
}

// Lines longer than the room the output buffer has left: one of 200,000 characters that starts
// when the buffer holds about 1,000,000 bytes of short lines (its first room is a chunk and
// 64 KiB; the first MiB went to the file in small chunks before), and one of 5 MiB right after
// it, more than twice the room the buffer has grown to.
TEST_F(run_export_test, lines_larger_than_the_room_left_are_written_whole_in_order) {
    std::vector<std::string> texts;
    char name[16];
    // The widest line has 5242880 characters, so a short line is "[7/5242880]" (11 bytes), a
    // 7-byte name and a line break: 19 bytes. 107831 of them make 2,048,789 bytes, about 1,000,000
    // past the first MiB.
    for (int index = 0; index < 107831; ++index) {  // 19 bytes a line once formatted
        std::snprintf(name, sizeof name, "s%06d", index);
        texts.push_back(name);
    }
    texts.push_back(std::string(200000, 'L'));
    texts.push_back(std::string(std::size_t(5) << 20, 'M'));
    for (int index = 0; index < 1000; ++index) texts.push_back("t" + std::to_string(index));
    set_lines(texts);
    run_export(0, lines);
    const std::string widest = std::to_string(std::size_t(5) << 20);
    std::string expected;
    for (const std::string& text : texts) {
        expected += "[" + std::to_string(text.size()) + "/" + widest + "]" + text + "\n";
    }
    const std::string got = written();
    ASSERT_EQ(got.size(), expected.size());
    // Compared as a bool because EXPECT_EQ would print megabytes of text on a mismatch.
    EXPECT_TRUE(got == expected) << "the output differs from the lines given";
    EXPECT_TRUE(host.messages().messages.empty());
}

// The widest width starts afresh too: 5 in the first file, 6 in the second.
TEST_F(run_export_test, two_runs_write_only_their_own_lines) {
    set_lines({"first"});
    run_export(0, lines);
    set_lines({"second"});
    host.dialog_answer = "again.txt";
    run_export(0, lines);
    EXPECT_EQ(written("out.txt"), "[5/5]first\n");
    EXPECT_EQ(written("again.txt"), "[6/6]second\n");
}

// Only index 0 is registered, so both indexes have to be turned down before the dialog opens.
TEST_F(run_export_test, a_missing_format_does_nothing) {
    set_lines({"x"});
    run_export(1, lines);
    run_export(-1, lines);
    EXPECT_TRUE(host.dialog_requests.empty());
    EXPECT_TRUE(host_calls().empty());
    EXPECT_TRUE(host.messages().messages.empty());
}

TEST_F(run_export_test, find_output_format_walks_the_registry_and_releases_what_it_passes) {
    format_script second;
    second.name = "Second";
    // Both formats count into live_formats, so the 1 expected below means the first format was
    // released when the walk passed it.
    second.live_objects = &live_formats;
    testing::register_scripted_format(host.services(), second);
    output_format* found = find_output_format(1);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(live_formats, 1);
    growable_string name;
    found->get_name(name);
    EXPECT_STREQ(name.get_text(), "Second");
    // The caller owns the format it gets and has to release it, or the count below would not reach
    // 0.
    found->release();
    EXPECT_EQ(find_output_format(2), nullptr);
    EXPECT_EQ(live_formats, 0);
}

}  // namespace
}  // namespace vantory
