#include <gtest/gtest.h>

#include <cstring>
#include <string>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "export/byte_scan.h"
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

// A text's length up to its first NUL and the most asked for, wherever the text lies: in the
// middle of a page, or ending at the last byte before a page that cannot be read (a look past
// the text there would fault).
TEST(line_text, a_text_is_measured_up_to_its_first_nul_wherever_it_lies) {
    struct {
        std::string bytes;  // the text as it lies, a NUL included where it has one
        int32_t max_length;
        int32_t expected;
    } const cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"abc", 2, 2},
        {std::string("ab\0cd", 5), 5, 2},
        {std::string(40, 'x') + std::string("\0y", 2), 42, 40},
        {std::string(64, 'x'), 64, 64},
        {std::string(64, 'x'), 63, 63},
        {std::string(70, 'x'), 70, 70},
        {std::string(17, 'x') + std::string(1, '\0'), 18, 17},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(byte_scan::text_length_within(row.bytes.data(), row.max_length), row.expected)
            << testing::PrintToString(row.bytes) << ", at most " << row.max_length;
    }
#if !defined(_WIN32)
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    void* mapped = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* const guard = static_cast<char*>(mapped) + page;
    ASSERT_EQ(::mprotect(guard, page, PROT_NONE), 0);
    for (const auto& row : cases) {
        char* const at = guard - row.bytes.size();
        std::memcpy(at, row.bytes.data(), row.bytes.size());
        EXPECT_EQ(byte_scan::text_length_within(at, row.max_length), row.expected)
            << testing::PrintToString(row.bytes) << " at the end of a page, at most " << row.max_length;
    }
    ::munmap(mapped, 2 * page);
#endif
}

}  // namespace
}  // namespace vantory
