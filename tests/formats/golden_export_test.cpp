/*
 * Runs whole exports through `run_export` on the fixture's host and compares the written bytes
 * with golden files. Each test registers one format, loads the example playlist or leaves the
 * playlist empty, runs the export and then reads `written()`. The playlist's formatter records the
 * spec of each call in `specs`, which shows how often entries were formatted and with what.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/run_export.h"
#include "formats/built_in_formats.h"
#include "tests/formats/golden/example_playlist.h"
#include "tests/formats/xhtml_validator.h"
#include "tests/support/component_fixture.h"

namespace vantory {
namespace {

// Binary mode keeps "\r\n" as it stands in the file. Reading through `rdbuf()` leaves the flags of
// `file` alone, so the last test tells whether the open succeeded; a failed one gives a text that
// shows up in the comparison.
std::string golden(const char* name) {
    std::ifstream file(std::string(VANTORY_TEST_DATA) + "/golden/" + name, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return file ? contents.str() : std::string("<missing golden file>");
}

// Whole exports through the run and the test player: the format under test is the only one.
class golden_export_test : public testing::component_fixture {
protected:
    golden_export_test() { host.add_test_file_system(); }
    void TearDown() override {
        // Checked here so that it holds for every test: no export may leave an entry in `lines`.
        EXPECT_TRUE(lines.empty());
        component_fixture::TearDown();
    }

    void register_format(output_format* (*create)() noexcept) {
        host.services().add(output_format::id, [create]() -> service_base* { return create(); });
    }
    // Loads the example playlist: the display format gives the listing, any spec the titled text.
    void load_example() {
        auto& playlist = host.playlist();
        playlist.entries.clear();
        for (size_t index = 0; index < testing::example_playlist_size; ++index) {
            player::playlist_entry entry;
            entry.length = testing::example_playlist[index].length;
            playlist.entries.append(entry);
            if (!testing::example_playlist[index].has_info) playlist.entries_without_info.insert(index);
        }
        playlist.formatter = [this](const player::compact_playlist&, int32_t index, const char* spec,
                                    std::string& out) {
            // A null spec asks for the display format. It is recorded under a marker, since a
            // std::string cannot be made from null.
            specs.push_back(spec ? spec : "<display format>");
            const testing::example_entry& entry = testing::example_playlist[size_t(index)];
            out = spec ? entry.titled : entry.listing;
            return true;
        };
    }

    output_line_list lines;
    std::vector<std::string> specs;
};

TEST_F(golden_export_test, text_listing_of_the_example_playlist) {
    register_format(create_text_output_format);
    load_example();
    run_export(0, lines);
    EXPECT_EQ(written(), golden("example.txt"));
    // Comparing whole vectors checks the number of calls too: seven entries, seven requests, so
    // formatting an entry twice would fail.
    EXPECT_EQ(specs, std::vector<std::string>(testing::example_playlist_size, "<display format>"));
}

TEST_F(golden_export_test, html_page_of_the_example_playlist) {
    register_format(create_html_output_format);
    load_example();
    run_export(0, lines);
    const std::string page = written("out.txt");
    EXPECT_EQ(page, golden("example.html"));
    growable_string spec;
    // A second instance supplies the expected spec; `create` hands over a reference, so it is
    // released here.
    output_format* format = create_html_output_format();
    format->get_default_format(spec);
    format->release();
    EXPECT_EQ(specs, std::vector<std::string>(testing::example_playlist_size, spec.get_text()));

    const testing::xhtml_check check = testing::check_xhtml(page);
    // The skip comes after the golden comparison, which therefore counts even without xmllint.
    if (!check.available) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_TRUE(check.valid) << check.report;
}

TEST_F(golden_export_test, an_empty_playlist_gives_an_empty_listing) {
    register_format(create_text_output_format);
    run_export(0, lines);
    EXPECT_EQ(written(), "");
}

TEST_F(golden_export_test, an_empty_playlist_gives_a_valid_page_with_an_average_of_0_0) {
    register_format(create_html_output_format);
    run_export(0, lines);
    const std::string page = written();
    EXPECT_NE(page.find("0</span> tracks in playlist, average track length: <span class=\"hilite\">0:0</span>"),
              std::string::npos)
        << page;
    // With no track of unknown length, the line that counts them must be absent.
    EXPECT_EQ(page.find("unknown"), std::string::npos);
    const testing::xhtml_check check = testing::check_xhtml(page);
    if (!check.available) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_TRUE(check.valid) << check.report;
}

}  // namespace
}  // namespace vantory
