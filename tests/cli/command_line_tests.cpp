#include <gtest/gtest.h>

#include <utility>

#include "cli/command_line.h"

namespace vantory::cli {
namespace {

TEST(command_line, reads_an_export) {
    const parse_result parsed = parse_command_line({"export", "--format", "html", "-o", "out.html", "--display-format",
                                                    "%title%", "--no-tags", "--plugin", "a.so", "--plugin", "b.so",
                                                    "one.m3u", "-", "--", "--odd-name.flac"});
    ASSERT_TRUE(parsed.command) << parsed.error;
    const command_line& command = *parsed.command;
    EXPECT_EQ(command.kind, command_kind::export_playlist);
    EXPECT_EQ(command.format, "html");
    EXPECT_EQ(command.output, "out.html");
    EXPECT_EQ(command.display_format, "%title%");
    EXPECT_TRUE(command.no_tags);
    EXPECT_EQ(command.plugins, (std::vector<std::string>{"a.so", "b.so"}));
    EXPECT_EQ(command.inputs, (std::vector<std::string>{"one.m3u", "-", "--odd-name.flac"}));
    EXPECT_FALSE(command.jobs);  // every core
}

TEST(command_line, reads_the_number_of_jobs) {
    for (const auto& [written, count] : {std::pair{"1", 1u}, {"8", 8u}, {"1024", 1024u}, {"0016", 16u}}) {
        const parse_result parsed = parse_command_line({"export", "--format", "html", "--jobs", written, "a.m3u"});
        ASSERT_TRUE(parsed.command) << parsed.error;
        EXPECT_EQ(parsed.command->jobs, std::size_t(count)) << written;
    }
}

TEST(command_line, usage_errors_say_what_is_wrong) {
    struct {
        std::vector<std::string> arguments;
        const char* error;
    } const cases[] = {
        {{}, "no command given (try: vantory --help)"},
        {{"play"}, "unknown command \"play\" (try: vantory --help)"},
        {{"export", "x.m3u"}, "export needs --format NAME (see: vantory formats)"},
        {{"export", "--format", "html"}, "export needs at least one input"},
        {{"export", "--format"}, "--format needs a name"},
        {{"export", "--format", "html", "-o"}, "-o needs a path"},
        {{"export", "--format", "html", "--loud", "x.m3u"}, "unknown option --loud for \"export\" (try: vantory --help)"},
        {{"formats", "--format", "html"}, "unknown option --format for \"formats\" (try: vantory --help)"},
        {{"formats", "x.m3u"}, "\"formats\" takes no inputs: x.m3u"},
        {{"about", "--plugin"}, "--plugin needs a path"},
        {{"export", "--format", "html", "--jobs"}, "--jobs needs a whole number from 1 to 1024"},
        {{"export", "--format", "html", "--jobs", "0", "a.m3u"}, "--jobs needs a whole number from 1 to 1024"},
        {{"export", "--format", "html", "--jobs", "1025", "a.m3u"}, "--jobs needs a whole number from 1 to 1024"},
        {{"export", "--format", "html", "--jobs", "-2", "a.m3u"}, "--jobs needs a whole number from 1 to 1024"},
        {{"export", "--format", "html", "--jobs", "4x", "a.m3u"}, "--jobs needs a whole number from 1 to 1024"},
        {{"export", "--format", "html", "--jobs", "99999999999999999999", "a.m3u"},
         "--jobs needs a whole number from 1 to 1024"},
        {{"formats", "--jobs", "2"}, "unknown option --jobs for \"formats\" (try: vantory --help)"},
    };
    for (const auto& row : cases) {
        const parse_result parsed = parse_command_line(row.arguments);
        EXPECT_FALSE(parsed.command);
        EXPECT_EQ(parsed.error, row.error);
    }
}

}  // namespace
}  // namespace vantory::cli
