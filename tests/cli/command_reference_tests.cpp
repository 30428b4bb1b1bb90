// The options the parser takes are the options of the command reference, which the man page is
// made from: each help lists exactly the reference's options of its command, with their text.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "cli/command_line.h"
#include "cli/command_reference.h"
#include "cli/scdoc_text.h"
#include "player/formatting/title_formatting.h"
#include "player/readers/reader_registry.h"

namespace vantory::cli {
namespace {

// A failed parse is recorded with EXPECT, which does not stop the test: the caller goes on with an
// empty text, and the check of the result keeps an unset command from being dereferenced.
std::string help_of(const std::string& command) {
    const parse_result parsed = parse_command_line({command, "--help"});
    EXPECT_TRUE(parsed.command) << parsed.error;
    return parsed.command ? parsed.command->text : std::string();
}

// The names column of the help's option lines ("-f,--format NAME"), --help left out.
std::set<std::string> listed_options(const std::string& help) {
    std::set<std::string> listed;
    std::istringstream lines(help);
    bool in_options = false;
    for (std::string line; std::getline(lines, line);) {
        // Only lines between one of these headings and the next empty line count, so indented text
        // elsewhere in the help is not taken for an option.
        if (line == "Options:" || line == "Positionals:") {
            in_options = true;
        } else if (line.empty()) {
            in_options = false;
        } else if (in_options && line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
            // The names start after the two-space indent and end at the next double space: "
            // -f,--format NAME  Text" gives "-f,--format NAME". Without a double space, npos - 2
            // still exceeds any line, so substr takes the rest.
            const std::string names = line.substr(2, line.find("  ", 2) - 2);
            if (names != "-h,--help") listed.insert(names);
        }
    }
    return listed;
}

// Turns each run of spaces and newlines into one space, so text the help wraps and indents still
// matches: "a\n    b" becomes "a b". A leading run vanishes, a trailing one leaves a single space.
std::string flattened(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' || c == '\n') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Builds the form that listed_options cuts out of the help, so the two sets can be compared; an
// option without a value gets no trailing space.
std::string names_column(const option_item& item) {
    return std::string(item.names) + (item.value.empty() ? "" : " " + std::string(item.value));
}

TEST(command_reference, each_help_lists_the_options_of_the_reference_with_their_text) {
    const struct {
        const char* command;
        const std::vector<option_item>* options;
    } commands[] = {{"export", &export_options()}, {"formats", &component_options()}, {"about", &component_options()}};
    for (const auto& row : commands) {
        const std::string help = help_of(row.command);
        std::set<std::string> expected;
        for (const option_item& item : *row.options) {
            expected.insert(names_column(item));
            EXPECT_NE(flattened(help).find(flattened(help_text(item))), std::string::npos)
                << row.command << " --help lacks the text of " << item.names << ":\n" << help;
        }
        // The search above finds only missing text; comparing whole sets also catches an option
        // that the help lists and the reference lacks.
        EXPECT_EQ(listed_options(help), expected) << row.command << " --help:\n" << help;
    }
}

TEST(command_reference, every_entry_is_complete_and_found_by_each_name) {
    for (const option_item& item : export_options()) {
        EXPECT_FALSE(item.summary.empty()) << item.names;
        EXPECT_NE(item.summary.back(), '.') << item.names << ": the man page adds the stop";
        std::istringstream names{std::string(item.names)};
        // "-f,--format" is looked up as "-f" and as "--format". Comparing addresses requires the
        // very entry of export_options(), so a name shared by two entries fails for one of them.
        for (std::string name; std::getline(names, name, ',');) EXPECT_EQ(find_option(name), &item) << name;
    }
    // The reference has no entry for --help, which is why listed_options drops it before the sets
    // are compared.
    EXPECT_EQ(find_option("--help"), nullptr);
}

// The inputs and --input-format name every playlist format the player reads, by name and by
// each of its suffixes ("M3U8" for .m3u8).
TEST(command_reference, the_inputs_name_every_playlist_reader) {
    const std::string inputs(find_option("inputs")->summary);
    const std::string input_format(find_option("--input-format")->summary);
    for (const player::playlist_reader* reader : player::playlist_readers()) {
        std::string lower(reader->name);
        for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        EXPECT_NE(input_format.find(lower), std::string::npos) << reader->name;
        std::istringstream suffixes{std::string(reader->suffixes)};
        for (std::string suffix; suffixes >> suffix;) {
            // Drops the leading dot: ".m3u8" becomes "m3u8", then "M3U8".
            std::string upper = suffix.substr(1);
            for (char& c : upper) c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            EXPECT_NE(inputs.find(upper), std::string::npos) << suffix;
        }
    }
}

TEST(command_reference, the_default_display_format_is_the_one_the_player_uses) {
    // The reference holds the format escaped for scdoc between asterisks, its marks for bold, so
    // the player's constant is escaped likewise. The asterisks at both ends make a longer format
    // around it fail.
    EXPECT_NE(find_option("-d")->details.find("*" + scdoc_escaped(player::default_display_format) + "*"),
              std::string_view::npos);
}

TEST(command_reference, the_help_foot_has_every_exit_status_and_variable) {
    const parse_result parsed = parse_command_line({"--help"});
    // ASSERT ends the test here, since the next line dereferences the command.
    ASSERT_TRUE(parsed.command) << parsed.error;
    const std::string help = flattened(parsed.command->text);
    for (const exit_status_item& item : exit_statuses()) {
        // Flattening has cut any padding after the number to one space, so "1   text" is found as
        // "1 text".
        EXPECT_NE(help.find(std::to_string(item.status) + " " + flattened(std::string(item.summary))), std::string::npos)
            << item.status;
    }
    for (const environment_item& item : environment()) {
        EXPECT_NE(help.find(std::string(item.name) + ": " + flattened(std::string(item.summary))), std::string::npos)
            << item.name;
    }
}

}  // namespace
}  // namespace vantory::cli
