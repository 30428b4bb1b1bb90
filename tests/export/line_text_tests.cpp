#include <gtest/gtest.h>

#include <string>

#include "export/line_text.h"

namespace vantory {
namespace {

TEST(line_text, strip_color_codes_removes_every_span) {
    struct {
        std::string text;
        std::string expected;
    } const cases[] = {
        {"plain", "plain"},
        {"a\x03" "b", "a"},                      // unclosed span runs to the end
        {"\x03\x03", ""},                        // empty span
        {"a\x03" "b\x03" "c\x03" "d", "ac"},     // the third mark opens a new span
        {"x\x03" "ff0000\x03" "red\x03\x03", "xred"},
        {"\xC3\xA9\x03\xE2\x82\xAC\x03\x80", "\xC3\xA9\x80"},  // bytes pass undecoded
    };
    for (const auto& row : cases) {
        growable_string out("old text");
        strip_color_codes(row.text.c_str(), out);
        EXPECT_EQ(std::string(out.get_text()), row.expected) << testing::PrintToString(row.text);
    }
}

TEST(line_text, visible_bytes_end_at_a_nul_and_are_the_text_itself_without_a_span) {
    // Lengths on both sides of the sixteen bytes looked at together, marks and NUL bytes in
    // the last of them.
    struct {
        std::string text;  // all of it is given, NUL bytes included
        std::string expected;
    } const cases[] = {
        {"a plain line of more than sixteen bytes", "a plain line of more than sixteen bytes"},
        {"short", "short"},
        {"0123456789abcdefghi\x03x\x03", "0123456789abcdefghi"},
        {"0123456789abcdefghijk\x03xy\x03z", "0123456789abcdefghijkz"},
        {std::string("0123456789abcdef\0\x03gh", 20), "0123456789abcdef"},
        {std::string("ab\x03" "cd\0ef\x03gh0123456789", 22), "ab"},  // a NUL inside the span
        {std::string("a\0\x03" "b", 4), "a"},
    };
    for (const auto& row : cases) {
        growable_string scratch;
        const text_bytes visible = visible_bytes(row.text.data(), int32_t(row.text.size()), scratch);
        ASSERT_NE(visible.text, nullptr);
        EXPECT_EQ(std::string(visible.text, size_t(visible.length)), row.expected) << testing::PrintToString(row.text);
        if (row.text.find('\x03') == std::string::npos) {
            EXPECT_EQ(visible.text, row.text.data());
        }
    }
}

TEST(line_text, strip_color_codes_may_work_in_place) {
    growable_string line("a\x03" "zz\x03" "b");
    strip_color_codes(line.get_text(), line);
    EXPECT_STREQ(line.get_text(), "ab");
}

TEST(line_text, visible_width_counts_characters_outside_spans) {
    struct {
        std::string text;
        int32_t expected;
    } const cases[] = {
        {"", 0},
        {"ab\x03xy\x03" "c", 3},
        {"\x03" "ff0000\x03\x03\x03", 0},  // spans of ASCII only
        {"a\x03" "b", 1},                   // unclosed span
        {"\x03\xC3\xA9\x03", -1},           // three characters less 1 + 2 + 1
        {"\xC3\xA9\xE2\x82\xAC", 2},        // multi-byte characters outside spans count once
        {"ab\x80" "cd", 2},                 // stops at the undecodable byte
        {"\x03" "a\x80" "bcd\x03", 0},      // inside a span the walk stops at the same place
        {"a\tb", 3},
        // Long enough for the eight-byte runs: a mark, a multi-byte character and an
        // undecodable byte each fall inside one.
        {"abcdefghij\x03" "ff0000\x03" "klmnopqrstuvwxyz", 26},
        {"12345678\xC3\xA9" "12345678", 17},
        {"123456789\x80" "123456789", 9},
        {"\x03" "a span longer than eight bytes\x03" "12345678", 8},
        // The last bytes, read as the end of a word that overlaps those before: a mark, a
        // multi-byte character and an undecodable byte among them, or just before them.
        {"123456789\x03" "ab", 9},
        {"1234567890\xC3\xA9", 11},
        {"1234567\x03" "89\x03" "a", 8},
        {"12345678901\x80", 11},
        {"1234567\x80" "abc", 7},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(visible_width(row.text.c_str()), row.expected) << testing::PrintToString(row.text);
    }
}

}  // namespace
}  // namespace vantory
