/*
 * Checks how argument lists become a command or an error message, without running anything. Each
 * test hands parse_command_line a list that starts at the subcommand, with no program name, and
 * reads the result: `command` is set on success, and `error` says what went wrong otherwise.
 * Tables of cases cover the variations, so a new spelling or message is usually one more row.
 */
#include <gtest/gtest.h>

#include "cli/command_line.h"

namespace vantory::cli {
namespace {

TEST(command_line, reads_an_export) {
    // Mixes the spellings on purpose: a value joined with an equals sign or given as the next
    // argument, and long and short names. The first "--" ends the options, so "--odd-name.flac"
    // and the second "--" become inputs, while a single "-" is an input even before it.
    const parse_result parsed =
        parse_command_line({"export", "--format=html", "-o", "out.html", "-d", "%title%", "--no-tags", "--plugin",
                            "a.so", "--sort", "%album%", "--plugin", "b.so", "-q", "--sort=%tracknumber%", "--reverse",
                            "--input-format", "pls", "--stylesheet", "one.m3u", "-", "--", "--odd-name.flac", "--"});
    // Asserted because the next line dereferences `command`; the parser's message explains a
    // failure.
    ASSERT_TRUE(parsed.command) << parsed.error;
    const command_line& command = *parsed.command;
    EXPECT_EQ(command.kind, command_kind::export_playlist);
    EXPECT_EQ(command.format, "html");
    EXPECT_EQ(command.output, "out.html");
    EXPECT_EQ(command.display_format, "%title%");
    EXPECT_TRUE(command.no_tags);
    EXPECT_TRUE(command.quiet);
    EXPECT_TRUE(command.reverse);
    EXPECT_EQ(command.stylesheet, stylesheet_choice::asked);
    EXPECT_EQ(command.input_format, "pls");
    // Options that may be repeated collect their values in the order given, even with other
    // options in between.
    EXPECT_EQ(command.plugins, (std::vector<std::string>{"a.so", "b.so"}));
    EXPECT_EQ(command.sort_keys, (std::vector<std::string>{"%album%", "%tracknumber%"}));
    EXPECT_EQ(command.inputs, (std::vector<std::string>{"one.m3u", "-", "--odd-name.flac", "--"}));
}

// The choice has three states, so that giving neither option stays distinct from asking for the
// stylesheet or refusing it.
TEST(command_line, the_last_of_stylesheet_and_no_stylesheet_wins) {
    const struct {
        std::vector<std::string> options;
        stylesheet_choice expected;
    } cases[] = {
        {{}, stylesheet_choice::when_linked},
        {{"--stylesheet"}, stylesheet_choice::asked},
        {{"--no-stylesheet"}, stylesheet_choice::left_out},
        {{"--stylesheet", "--no-stylesheet"}, stylesheet_choice::left_out},
        {{"--no-stylesheet", "--stylesheet"}, stylesheet_choice::asked},
    };
    for (const auto& row : cases) {
        std::vector<std::string> arguments{"export"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        arguments.push_back("a.m3u");
        const parse_result parsed = parse_command_line(arguments);
        ASSERT_TRUE(parsed.command) << parsed.error;
        // The argument count labels the failing row: 2 without options, 3 with one and 4 with
        // both.
        EXPECT_EQ(parsed.command->stylesheet, row.expected) << arguments.size();
    }
}

TEST(command_line, reads_the_number_of_jobs) {
    EXPECT_FALSE(parse_command_line({"export", "a.m3u"}).command->jobs);  // every core
    // Covers both ends of the accepted range, 1 and 1024. Leading zeros do not switch to octal:
    // "0016" is 16, not 14. The first pair is written out in full because the type of the list is
    // deduced from it.
    for (const auto& [written, count] : {std::pair{"1", 1u}, {"8", 8u}, {"1024", 1024u}, {"0016", 16u}}) {
        const parse_result parsed = parse_command_line({"export", "--jobs", written, "a.m3u"});
        ASSERT_TRUE(parsed.command) << parsed.error;
        EXPECT_EQ(parsed.command->jobs, std::size_t(count)) << written;
    }
    // Holds the nearest values outside the range, 0 and 1025, as well as a sign, trailing letters
    // and a number too large for 64 bits. They share one message, so an overflow is not reported
    // differently from a typing error.
    for (const char* written : {"0", "1025", "-2", "4x", "99999999999999999999", ""}) {
        const parse_result parsed = parse_command_line({"export", "--jobs", written, "a.m3u"});
        EXPECT_FALSE(parsed.command) << written;
        EXPECT_NE(parsed.error.find("--jobs: needs a whole number from 1 to 1024"), std::string::npos)
            << written << ": " << parsed.error;
    }
    // The count itself is valid here; it is refused because formats does not take the option.
    EXPECT_FALSE(parse_command_line({"formats", "--jobs", "2"}).command);
}

TEST(command_line, short_options_group_and_options_may_follow_inputs) {
    // In "-qf" the q is a switch and the f takes the next argument, so "0" becomes the format and
    // not an input. The "-" after "-o" is likewise the output, though in the first test a bare "-"
    // is an input.
    const parse_result parsed = parse_command_line({"export", "x.m3u", "-qf", "0", "-o", "-", "y.pls"});
    ASSERT_TRUE(parsed.command) << parsed.error;
    EXPECT_TRUE(parsed.command->quiet);
    EXPECT_EQ(parsed.command->format, "0");
    EXPECT_EQ(parsed.command->output, "-");
    EXPECT_EQ(parsed.command->inputs, (std::vector<std::string>{"x.m3u", "y.pls"}));
}

TEST(command_line, help_and_references) {
    struct {
        std::vector<std::string> arguments;
        command_kind kind;
        const char* text;  // a part of the text to show
    } const cases[] = {
        {{"--help"}, command_kind::show_text, "Subcommands:"},
        {{"help"}, command_kind::show_text, "Subcommands:"},
        {{"export", "--help"}, command_kind::show_text, "--display-format SPEC"},
        // The description heads the help in whole lines, not wrapped as in the command list.
        {{"export", "--help"},
         command_kind::show_text,
         "build a playlist from the inputs, in order, and write it with an output format\n"},
        {{"help", "export"}, command_kind::show_text, "--display-format SPEC"},
        {{"formats", "-h"}, command_kind::show_text, "--plugin PATH"},
        {{"--version"}, command_kind::show_text, "vantory 9.9\n"},
        {{"help", "fields"}, command_kind::fields_reference, ""},
        {{"help", "functions"}, command_kind::functions_reference, ""},
    };
    for (const auto& row : cases) {
        // The second argument is the version text, which the "--version" row expects back with a
        // line end added.
        const parse_result parsed = parse_command_line(row.arguments, "vantory 9.9");
        ASSERT_TRUE(parsed.command) << row.arguments.back() << ": " << parsed.error;
        EXPECT_EQ(parsed.command->kind, row.kind);
        // Looks for a part of the text, so the rest of the help can be reworded without touching
        // these rows.
        EXPECT_NE(parsed.command->text.find(row.text), std::string::npos) << parsed.command->text;
    }
}

// Compares whole messages, so a change of wording in the parser has to be made here as well. The
// order of checks shows too: "export --loud" lacks an input, yet the unknown option is what gets
// reported.
TEST(command_line, usage_errors_say_what_is_wrong) {
    struct {
        std::vector<std::string> arguments;
        const char* error;
    } const cases[] = {
        {{}, "no command given (try: vantory --help)"},
        {{"play"}, "unknown command \"play\" (try: vantory --help)"},
        {{"export"}, "export needs at least one input (try: vantory export --help)"},
        {{"export", "--loud"}, "The following argument was not expected: --loud (try: vantory export --help)"},
        {{"export", "--format"}, "--format: 1 required TEXT missing (try: vantory export --help)"},
        {{"export", "-o"}, "--output: 1 required TEXT missing (try: vantory export --help)"},
        {{"export", "-o", "", "x.m3u"}, "-o needs a path"},
        {{"export", "--loud", "x.m3u"}, "The following argument was not expected: --loud (try: vantory export --help)"},
        {{"formats", "--format", "html"}, "The following arguments were not expected: --format html (try: vantory formats --help)"},
        {{"formats", "--", "x.m3u"}, "\"x.m3u\" is an input, and only export takes inputs (try: vantory --help)"},
        {{"about", "--plugin"}, "--plugin: 1 required TEXT missing (try: vantory about --help)"},
        {{"help", "nothing"}, "no help on \"nothing\" (topics: export, formats, about, fields, functions)"},
    };
    for (const auto& row : cases) {
        const parse_result parsed = parse_command_line(row.arguments);
        // A refusal must leave `command` empty, as callers tell success from failure by it; being
        // no assertion, it still lets the message be compared.
        EXPECT_FALSE(parsed.command);
        EXPECT_EQ(parsed.error, row.error);
    }
}

}  // namespace
}  // namespace vantory::cli
