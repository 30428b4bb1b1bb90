#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "player/services/file_types.h"
#include "player/services/messages.h"

namespace vantory::player {
namespace {

TEST(messages, one_line_with_control_characters_escaped) {
    EXPECT_EQ(render_message_line("libvantory.so", "Error writing to file: \"a\nb\x1b[2J\""),
              "libvantory.so: Error writing to file: \"a\\nb\\x1b[2J\"");
    EXPECT_EQ(render_message_line("", "tab\there C:\\dir\\x.html"), "tab\\there C:\\dir\\x.html");
}

// The line as the escaping rule states it, a byte at a time.
std::string escaped_byte_by_byte(const std::string& text) {
    std::string line;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        char escaped[8];
        if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            line += escaped;
        } else {
            line += character;
        }
    }
    return line;
}

// Plain bytes are passed over several at a time: every byte value, at every place in and
// around such a run, is escaped as the rule says.
TEST(messages, every_byte_is_escaped_as_the_rule_says_wherever_it_stands) {
    for (int value = 0; value < 256; ++value) {
        for (std::size_t at = 0; at < 19; ++at) {
            std::string text(19, 'a');
            text[at] = char(value);
            text[18 - at] = char(value);
            ASSERT_EQ(render_message_line("", text), escaped_byte_by_byte(text)) << value << " at " << at;
        }
    }
    EXPECT_EQ(render_message_line("src\x7f", "\x1f\x20\x7e\x7f\x80\xff"), "src\\x7f: \\x1f ~\\x7f\x80\xff");
}

std::string echoed(message_log& log, const std::vector<shown_message>& said) {
    std::FILE* stream = std::tmpfile();
    log.echo = stream;
    for (const shown_message& message : said) log.add(message.severity, message.text, message.source);
    std::string text(std::size_t(std::ftell(stream)), '\0');
    std::rewind(stream);
    if (!text.empty()) {
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
    }
    std::fclose(stream);
    log.echo = nullptr;
    return text;
}

// Messages that are not kept are echoed byte for byte as kept ones are; only errors are kept,
// and a quiet log echoes errors alone.
TEST(messages, not_keeping_messages_changes_no_byte_of_the_echo) {
    const std::vector<shown_message> said = {
        {severity_warning, "list.m3u:3: \"a\nb.flac\" not found", "vantory"},
        {severity_information, std::string(300, 'x') + "\t", ""},
        {message_service::severity_error, "gone.m3u: no such file", "vantory"},
        {severity_warning, "", "vantory"},
    };
    message_log kept;
    message_log not_kept;
    not_kept.keep_below_errors = false;
    const std::string all = echoed(kept, said);
    EXPECT_EQ(echoed(not_kept, said), all);
    EXPECT_EQ(all, "vantory: list.m3u:3: \"a\\nb.flac\" not found\n" + std::string(300, 'x') +
                       "\\t\nvantory: gone.m3u: no such file\nvantory: \n");
    EXPECT_EQ(kept.messages.size(), said.size());
    ASSERT_EQ(not_kept.messages.size(), 1u);
    EXPECT_EQ(not_kept.messages[0].text, "gone.m3u: no such file");
    EXPECT_TRUE(not_kept.has_error());

    message_log quiet;
    quiet.quiet = true;
    quiet.keep_below_errors = false;
    EXPECT_EQ(echoed(quiet, said), "vantory: gone.m3u: no such file\n");
}

// Lines written behind, on a thread of their own, are the lines and the order the log writes
// itself: across many hand-overs, with an error (written before add() returns) among them.
TEST(echo_writer, lines_written_behind_are_those_written_in_place) {
    std::vector<shown_message> said;
    for (int line = 0; line < 30000; ++line) {
        said.push_back({severity_warning, "list.m3u:" + std::to_string(line) + ": \"track\t" + std::to_string(line) +
                                              ".flac\" not found; kept with the playlist's text",
                        "vantory"});
        if (line == 20000) said.push_back({message_service::severity_error, "gone.m3u: no such file", "vantory"});
    }
    message_log in_place;
    in_place.keep_below_errors = false;
    const std::string expected = echoed(in_place, said);

    std::FILE* stream = std::tmpfile();
    message_log behind;
    behind.keep_below_errors = false;
    behind.echo = stream;
    std::string at_error;
    {
        const writing_behind writing(behind, true);
        for (const shown_message& message : said) {
            behind.add(message.severity, message.text, message.source);
            if (message.severity == message_service::severity_error) at_error.resize(std::size_t(std::ftell(stream)));
        }
    }
    std::string text(std::size_t(std::ftell(stream)), '\0');
    std::rewind(stream);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
    std::fclose(stream);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(at_error.size(), expected.find("gone.m3u: no such file\n") + 23);
}

// The filter's types as the save prompt lists them, on one line.
std::string describe_filter(const std::string& filter) {
    std::string described;
    for (const file_type& type : parse_file_types(filter)) described += (described.empty() ? "" : ", ") + describe_file_type(type);
    return described;
}

TEST(terminal_dialog, describes_the_filter) {
    EXPECT_EQ(describe_filter("HTML File|*.html;*.htm|PHP File|*.php"), "HTML File (*.html, *.htm), PHP File (*.php)");
    EXPECT_EQ(describe_filter("Text|*.txt"), "Text (*.txt)");
    EXPECT_EQ(describe_filter(""), "");
}

}  // namespace
}  // namespace vantory::player
