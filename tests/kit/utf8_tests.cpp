#include <gtest/gtest.h>

#include <string>

#include "kit/utf8.h"

namespace vantory {
namespace {

struct decode_case {
    std::string bytes;
    int32_t length;
    uint32_t value;
};

TEST(utf8, decodes_and_refuses_as_the_host_does) {
    const decode_case cases[] = {
        {"", 0, 0},
        {"A", 1, 'A'},
        {"\x7F", 1, 0x7F},
        {"\x80", 0, 0},
        {"\xBF", 0, 0},
        {"\xC0\x80", 0, 0},        // overlong NUL
        {"\xC1\xBF", 0, 0},        // overlong
        {"\xC2\x80", 2, 0x80},
        {"\xDF\xBF", 2, 0x7FF},
        {"\xC3", 0, 0},            // lead byte then the terminator
        {"\xC3(", 0, 0},           // continuation not 10xxxxxx
        {"\xE0\x80\x80", 0, 0},    // overlong, third byte too small
        {"\xE0\x80\x8F", 0, 0},
        {"\xE0\x80\x90", 3, 0x10}, // overlong but accepted by the host's rule
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xED\xA0\x80", 3, 0xD800},  // surrogates are not refused
        {"\xE2\x82", 0, 0},
        {"\xF0\x80\x80\x87", 0, 0},
        {"\xF0\x80\x88\x80", 4, 0x200},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xF7\xBF\xBF\xBF", 4, 0x1FFFFF},  // above U+10FFFF is not refused
        {"\xF8\x80\x83\x80\x80", 0, 0},
        {"\xF8\x80\x84\x80\x80", 5, 0x4000},
        {"\xFB\xBF\xBF\xBF\xBF", 5, 0x3FFFFFF},
        {"\xFC\x80\x81\x80\x80\x80", 0, 0},
        {"\xFC\x80\x82\x80\x80\x80", 6, 0x80000},
        {"\xFD\xBF\xBF\xBF\xBF\xBF", 6, 0x7FFFFFFF},
        {"\xFE\x80", 0, 0},
        {"\xFF", 0, 0},
    };
    for (const auto& row : cases) {
        const utf8_sequence sequence = decode_utf8_sequence(row.bytes.c_str());
        EXPECT_EQ(sequence.length, row.length) << testing::PrintToString(row.bytes);
        EXPECT_EQ(sequence.value, row.value) << testing::PrintToString(row.bytes);
    }
}

TEST(utf8, every_two_byte_prefix_decodes_only_in_range_and_never_reads_past_the_end) {
    // Exhaustive over the first two bytes followed by the terminator: a lead byte of a longer
    // sequence must see the NUL and refuse.
    for (int first = 1; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const char bytes[3] = {char(first), char(second), 0};
            const utf8_sequence sequence = decode_utf8_sequence(bytes);
            if (first < 0x80) {
                EXPECT_EQ(sequence.length, 1);
            } else if (first >= 0xC2 && first <= 0xDF && (second & 0xC0) == 0x80) {
                EXPECT_EQ(sequence.length, 2);
                EXPECT_EQ(sequence.value, uint32_t((first & 0x1F) << 6 | (second & 0x3F)));
            } else {
                EXPECT_EQ(sequence.length, 0) << first << " " << second;
                EXPECT_EQ(sequence.value, 0u);
            }
        }
    }
}

TEST(utf8, encodes_in_the_shortest_form_and_round_trips) {
    const uint32_t values[] = {1, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x1FFFFF, 0x200000,
                               0x3FFFFFF, 0x4000000, 0x7FFFFFFF};
    const int lengths[] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6};
    for (size_t i = 0; i < std::size(values); ++i) {
        char bytes[7] = {};
        EXPECT_EQ(encode_utf8(values[i], bytes), lengths[i]);
        const utf8_sequence back = decode_utf8_sequence(bytes);
        EXPECT_EQ(back.length, lengths[i]);
        EXPECT_EQ(back.value, values[i]);
    }
}

TEST(utf8, counts_characters_up_to_the_first_undecodable_sequence) {
    EXPECT_EQ(count_utf8_chars(""), 0);
    EXPECT_EQ(count_utf8_chars("abc"), 3);
    EXPECT_EQ(count_utf8_chars("a\xE2\x82\xAC" "b"), 3);
    EXPECT_EQ(count_utf8_chars("ab\x80" "cd"), 2);
    EXPECT_EQ(count_utf8_chars("ab\xC3"), 2);
}

}  // namespace
}  // namespace vantory
