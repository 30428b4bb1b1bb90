#include <gtest/gtest.h>

#include <string>

#include "player/services/file_types.h"
#include "player/services/messages.h"

namespace vantory::player {
namespace {

TEST(messages, one_line_with_control_characters_escaped) {
    EXPECT_EQ(render_message_line("libvantory.so", "Error writing to file: \"a\nb\x1b[2J\""),
              "libvantory.so: Error writing to file: \"a\\nb\\x1b[2J\"");
    EXPECT_EQ(render_message_line("", "tab\there C:\\dir\\x.html"), "tab\\there C:\\dir\\x.html");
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
