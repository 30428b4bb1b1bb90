// Exports of 10^5 entries through the component's menu commands: the run, which formats each
// entry into its line storage and writes the rewritten lines in large chunks, against a plain
// line-by-line export through the format contract kept here; and a playlist loaded with tags
// read on one thread against the same loaded on many.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "export/find_output_format.h"
#include "export/line_text.h"
#include "export/output_format.h"
#include "host/interfaces/host_access.h"
#include "player/tags/audio_tags.h"
#include "player/inputs/load_inputs.h"
#include "player/formatting/title_formatting.h"
#include "tests/hardening/registered_component.h"
#include "tests/support/component_fixture.h"
#include "tests/support/external_tool.h"
#include "tests/support/test_folder.h"

namespace vantory {
namespace {

constexpr int32_t entry_count = 100000;

// The export of format `n` as the run did it before it was fused: every entry formatted into a
// text of its own and measured, then header, each line rewritten by format_line, footer.
std::string line_by_line_export(int32_t n) {
    service_holder<output_format> format(find_output_format(n));
    playlist_service* playlist = get_playlist_service();
    if (!format || !playlist) return "<no format or playlist>";
    growable_string types;
    format->get_file_types(types);
    const char* spec = format->get_default_format(types) ? types.get_text() : nullptr;
    std::vector<std::pair<growable_string, int32_t>> lines;
    int32_t widest = 0;
    for (int32_t index = 0; index < playlist->get_count(); ++index) {
        growable_string line;
        if (!playlist->format_entry(index, line, spec, 0)) return "<entry not formatted>";
        const int32_t width = visible_width(line.get_text());
        if (width > widest) widest = width;
        lines.emplace_back(std::move(line), width);
    }
    std::string out;
    growable_string header;
    if (format->get_header(header)) out.append(header.get_text(), size_t(header.get_length()));
    for (auto& [text, width] : lines) {
        format->format_line(text, width, widest);
        out.append(text.get_text(), size_t(text.get_length()));
    }
    if (format->get_footer(header)) out.append(header.get_text(), size_t(header.get_length()));
    return out;
}

class large_export_test : public testing::component_fixture {
protected:
    large_export_test() { component = testing::register_component(host.services()); }

    std::string export_with(const char* format, const testing::test_file_system_settings& settings = {}) {
        host.services().remove_all(file_system_service::id);
        host.add_test_file_system(settings);
        host.files().contents.clear();
        host.files().disposed.clear();
        host.messages().messages.clear();
        component.menu->execute(component.command_index(format), 0);
        return written();
    }

    testing::registered_component component;
};

// Lines of every kind the formats treat apart: entities, colour-code spans (closed, unclosed,
// holding multi-byte characters), tabs, trailing spaces, bytes that do not decode, and now and
// then one long enough to need storage of its own (inside a span, so that it pads no other line).
std::string generated_line(int32_t index) {
    std::string line = "Artist " + std::to_string(index % 997) + " - Title " + std::to_string(index);
    switch (index % 11) {
        case 0: line += " & <more>"; break;
        case 1: line = "\x03" "00ff00\x03" + line + "\x03\xC3\xA9\x03"; break;
        case 2: line += "\x03unclosed \xE6\x97\xA5"; break;
        case 3: line += "\tleft\tright \xC3\xA9"; break;
        case 4: line += "   "; break;
        case 5: line += "\t\xC0\xAF bad"; break;
        case 6: line.clear(); break;
        default: break;
    }
    if (index % 4999 == 17) line = "\x03" + std::string(40000 + size_t(index % 7), 'x') + "\x03" + line;
    return line + "\t" + std::to_string(index % 60) + ":" + std::to_string(10 + index % 50);
}

TEST_F(large_export_test, the_run_writes_what_a_line_by_line_export_writes) {
    host.playlist().entries.append_empty(entry_count);
    for (int32_t index = 0; index < entry_count; ++index) {
        if (index % 13 != 0) host.playlist().entries.set_length(size_t(index), 30.5 + index % 600);
    }
    host.playlist().formatter = [](const player::compact_playlist&, int32_t index, const char*, std::string& out) {
        out = generated_line(index);
        return true;
    };
    for (const char* format : {"HTML", "Plain Text"}) {
        const std::string whole = export_with(format);
        EXPECT_TRUE(host.messages().messages.empty()) << format;
        ASSERT_GT(whole.size(), 3u << 20) << format << ": too short to span several chunks";
        ASSERT_LT(whole.size(), 32u << 20) << format << ": one line pads all the others";
        ASSERT_EQ(whole, line_by_line_export(component.command_index(format))) << format;

        // A write failing inside the second chunk: that prefix, the file abandoned, one message.
        testing::test_file_system_settings failing;
        failing.fail_after_bytes = (1 << 20) + 7;
        EXPECT_EQ(export_with(format, failing), whole.substr(0, size_t(failing.fail_after_bytes))) << format;
        EXPECT_EQ(host.files().disposed, std::vector<std::string>{"out.txt"}) << format;
        ASSERT_EQ(host.messages().messages.size(), 1u) << format;
        EXPECT_EQ(host.messages().messages[0].text, "Error writing to file: \"out.txt\"") << format;
    }
    release_kept_services();
}

TEST_F(large_export_test, a_playlist_loaded_on_many_threads_exports_as_one_loaded_on_one) {
    namespace fs = std::filesystem;
    if (!player::audio_files_supported()) GTEST_SKIP() << "built without audio file support";
    const fs::path folder = testing::test_folder_path("vantory-large-export");
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Twenty tagged files, each named by every tenth entry in turn; the rest are streams.
    const auto quiet = [](const std::string& command) {
        return testing::run_command(command + " >/dev/null 2>&1").status == 0;
    };
    const std::string model = (folder / "model.flac").u8string();
    if (!quiet("sox -n -r 8000 -c 1 '" + testing::tool_path(model) + "' trim 0 0.05")) {
        GTEST_SKIP() << "sox is missing or failed";
    }
    for (int file = 0; file < 20; ++file) {
        const std::string name = (folder / ("track " + std::to_string(file) + ".flac")).u8string();
        fs::copy_file(model, name);
        ASSERT_TRUE(quiet("metaflac --remove-all-tags --set-tag='ARTIST=Artist " + std::to_string(file) +
                          "' --set-tag='TITLE=Title & <" + std::to_string(file) + ">' '" + testing::tool_path(name) + "'"));
    }
    std::ofstream playlist(folder / "list.m3u8", std::ios::binary);
    playlist << "#EXTM3U\n";
    for (int32_t index = 0; index < entry_count; ++index) {
        playlist << "#EXTINF:" << 60 + index % 500 << ",Someone - Listed " << index << "\n";
        if (index % 10 == 0) {
            playlist << "track " << index / 10 % 20 << ".flac\n";
        } else {
            playlist << "http://example.com/" << index << ".mp3\n";
        }
    }
    playlist.close();

    std::vector<std::string> exports;
    for (const size_t jobs : {size_t(1), size_t(8)}) {
        player::load_options options;
        options.jobs = jobs;
        player::diagnostics report;
        host.playlist().entries.clear();
        ASSERT_TRUE(player::load_inputs({(folder / "list.m3u8").string()}, options, host.playlist().entries, report));
        ASSERT_EQ(host.playlist().entries.size(), size_t(entry_count));
        player::use_title_formatting(host.playlist(), player::compile_title_format(player::default_display_format), jobs);
        std::string both;
        for (const char* format : {"HTML", "Plain Text"}) both += export_with(format);
        exports.push_back(both);
    }
    EXPECT_NE(exports[0].find("Artist 3 - Title &amp; &lt;3&gt;"), std::string::npos) << "tags were not read";
    EXPECT_TRUE(exports[0] == exports[1]) << "8 threads wrote other bytes than one";
    release_kept_services();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vantory
