#include <gtest/gtest.h>

#include <string>

#include "kit/string_buffer.h"

namespace vantory {
namespace {

TEST(string_buffer, five_operations_honour_maximum_lengths) {
    growable_string text;
    EXPECT_STREQ(text.get_text(), "");
    text.set("abcdef", 3);
    EXPECT_STREQ(text.get_text(), "abc");
    text.append("xyz", -1);
    text.append("123", 1);
    EXPECT_STREQ(text.get_text(), "abcxyz1");
    EXPECT_EQ(text.get_length(), 7);
    text.truncate(10);  // never lengthens
    EXPECT_EQ(text.get_length(), 7);
    text.truncate(2);
    EXPECT_STREQ(text.get_text(), "ab");
    text.set("ends\0hidden", 20);  // a text ends at its first NUL
    EXPECT_STREQ(text.get_text(), "ends");
}

TEST(string_buffer, set_and_append_from_its_own_text) {
    growable_string text("hello world");
    text.append(text.get_text(), -1);
    EXPECT_STREQ(text.get_text(), "hello worldhello world");
    text.set(text.get_text() + 6, 5);
    EXPECT_STREQ(text.get_text(), "world");
    text.insert_at(0, text.get_text() + 3);
    EXPECT_STREQ(text.get_text(), "ldworld");
}

TEST(string_buffer, searches_answer_minus_one_when_absent) {
    const growable_string text("a-b-c");
    struct {
        const char* needle;
        int32_t from;
        int32_t expected;
    } const cases[] = {
        {"-", 0, 1}, {"-", 2, 3}, {"-", -5, 1}, {"-", 4, -1}, {"b-c", 0, 2},
        {"c-", 0, -1}, {"", 5, 5}, {"", 6, -1}, {"a-b-c-", 0, -1},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(text.find_text(row.needle, row.from), row.expected) << row.needle << " from " << row.from;
    }
    EXPECT_EQ(text.find_byte('-', 2), 3);
    EXPECT_EQ(text.find_byte('x'), -1);
    EXPECT_EQ(text.find_last_byte('-'), 3);
    EXPECT_EQ(text.find_last_byte('x'), -1);
}

TEST(string_buffer, remove_and_insert_are_clamped) {
    struct {
        int32_t start;
        int32_t count;
        const char* expected;
    } const removals[] = {
        {1, 2, "adef"}, {4, 100, "abcd"}, {10, 1, "abcdef"}, {-3, 1, "bcdef"}, {2, 0, "abcdef"}, {2, -1, "abcdef"},
    };
    for (const auto& row : removals) {
        growable_string text("abcdef");
        text.remove_range(row.start, row.count);
        EXPECT_STREQ(text.get_text(), row.expected) << row.start << "," << row.count;
    }
    struct {
        int32_t index;
        const char* expected;
    } const insertions[] = {{0, "XYabc"}, {2, "abXYc"}, {3, "abcXY"}, {99, "abcXY"}, {-1, "XYabc"}};
    for (const auto& row : insertions) {
        growable_string text("abc");
        text.insert_at(row.index, "XY");
        EXPECT_STREQ(text.get_text(), row.expected) << row.index;
    }
}

TEST(string_buffer, appends_numbers_and_characters) {
    growable_string text;
    text.append_decimal(-9223372036854775807LL - 1);
    text.append(" ");
    text.append_decimal(4294967295LL);
    text.append(" ");
    text.append_two_digits(7.26);
    text.append_utf8_char(0x20AC);
    EXPECT_STREQ(text.get_text(), "-9223372036854775808 4294967295 7.3\xE2\x82\xAC");
}

}  // namespace
}  // namespace vantory

namespace vantory {
namespace {

TEST(string_buffer, a_text_in_borrowed_storage_changes_in_place_and_moves_out_to_grow) {
    char storage[] = "abcdef\0XYZ";
    {
        growable_string text = growable_string::in_storage(storage, 6);
        text.truncate(3);
        text.append("d");  // fits: written in place
        EXPECT_EQ(text.get_text(), storage);
        EXPECT_STREQ(storage, "abcd");
        text.append(" and much more than fits");  // moves to a block of its own
        EXPECT_NE(text.get_text(), storage);
        EXPECT_STREQ(text.get_text(), "abcd and much more than fits");
        growable_string moved = std::move(text);
        EXPECT_STREQ(moved.get_text(), "abcd and much more than fits");
    }  // the borrowed storage is never freed (ASan would say so)
    EXPECT_STREQ(storage + 7, "XYZ");  // and nothing past it was touched
}

}  // namespace
}  // namespace vantory
