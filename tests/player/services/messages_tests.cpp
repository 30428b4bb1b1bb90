#include <gtest/gtest.h>

#include "player/services/messages.h"
#include "player/services/terminal_dialog.h"

namespace vantory::player {
namespace {

TEST(messages, one_line_with_control_characters_escaped) {
    EXPECT_EQ(render_message_line("libvantory.so", "Error writing to file: \"a\nb\x1b[2J\""),
              "libvantory.so: Error writing to file: \"a\\nb\\x1b[2J\"");
    EXPECT_EQ(render_message_line("", "tab\there C:\\dir\\x.html"), "tab\\there C:\\dir\\x.html");
}

TEST(terminal_dialog, describes_the_filter) {
    EXPECT_EQ(describe_filter("HTML File|*.html;*.htm|PHP File|*.php"), "HTML File (*.html, *.htm), PHP File (*.php)");
    EXPECT_EQ(describe_filter("Text|*.txt"), "Text (*.txt)");
    EXPECT_EQ(describe_filter(""), "");
}

}  // namespace
}  // namespace vantory::player
