// The extras' field transport: a line made with entry_fields_spec split back into plain fields.
#include "extras/entry_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace vantory;
using namespace vantory::extras;

// Returns a string for every field, so missing fields show up as empty ones. The pieces are copied
// out by length before the text and the fields they came from go out of scope.
std::vector<std::string> split(const std::string& line) {
    growable_string text(line.c_str(), int32_t(line.size()));
    entry_fields fields;
    EXPECT_TRUE(split_entry_fields(text, fields));
    std::vector<std::string> out;
    for (int32_t field = 0; field < entry_field_count; ++field) {
        const field_text& piece = fields[entry_field(field)];
        out.emplace_back(piece.text, std::size_t(piece.length));
    }
    return out;
}

// The separator is found before colour spans are taken out: in "\x03" "abc\x1f" "z" the open span
// swallows "abc" but not the separator, so "z" still lands in the fourth field. Bad bytes are
// replaced one by one, so \xff\xc3\x28 gives two U+FFFD and then "(".
TEST(entry_fields, split_gives_plain_text_per_field) {
    const struct {
        std::string line;
        std::vector<std::string> expected;
    } rows[] = {
        {"/a\x1f" "Art\x1fTitle\x1f" "Alb\x1f" "3\x1f" "1\x1f" "245\x1f" "a",
         {"/a", "Art", "Title", "Alb", "3", "1", "245", "a", "", "", "", "", "", ""}},
        // Missing fields are empty, text after the last one is dropped.
        {"/a\x1f" "Art", {"/a", "Art", "", "", "", "", "", "", "", "", "", "", "", ""}},
        {"1\x1f" "2\x1f" "3\x1f" "4\x1f" "5\x1f" "6\x1f" "7\x1f" "8\x1f" "9\x1f" "10\x1f" "11\x1f" "12\x1f" "13\x1f" "14\x1f"
         "15",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14"}},
        // Colour spans go, each within its own field: an unclosed one ends at the separator.
        {"\x1fx\x03" "ff0000\x03y\x1f\x03" "abc\x1f" "z", {"", "xy", "", "z", "", "", "", "", "", "", "", "", "", ""}},
        // Control bytes become spaces; each byte that is not UTF-8, and a surrogate or U+FFFF
        // whole, becomes U+FFFD.
        {"a\tb\rc\nd\x1f\xff\xc3\x28\x1f\xed\xa0\x80!\xef\xbf\xbf\x1f\xc0\xaf",
         {"a b c d", "\xef\xbf\xbd\xef\xbf\xbd(", "\xef\xbf\xbd!\xef\xbf\xbd",
          "\xef\xbf\xbd\xef\xbf\xbd", "", "", "", "", "", "", "", "", "", ""}},
        {"Æther 東京 🎵\x1f", {"Æther 東京 🎵", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
    };
    for (const auto& row : rows) EXPECT_EQ(split(row.line), row.expected) << row.line;
}

// The location comes escaped (export/playlist_location.h) and is kept as its bytes, besides
// its plain text.
TEST(entry_fields, the_location_keeps_its_bytes) {
    // The escapes have to be decoded after the split. Decoded earlier, %1F would end the location
    // and %03 would open a colour span that swallows the rest. "%zz" and the cut-off "%4" are no
    // escapes and stay as written.
    growable_string line("%25%1F%03/a%0Ab\xe9%zz%4\x1f" "Artist");
    entry_fields fields;
    ASSERT_TRUE(split_entry_fields(line, fields));
    const field_text bytes = fields.location_bytes();
    EXPECT_EQ(std::string(bytes.text, std::size_t(bytes.length)), "%\x1f\x03/a\nb\xe9%zz%4");
    // In the plain text the decoded 0x1F, 0x03 and line break each become a space, and \xe9
    // becomes U+FFFD.
    EXPECT_STREQ(fields[entry_field::location].text, "%  /a b\xef\xbf\xbd%zz%4");
    EXPECT_STREQ(fields[entry_field::artist].text, "Artist");
}

TEST(entry_fields, lengths_numbers_and_clocks) {
    // A length counts only when the whole text is one number above zero; "12abc" is not read as
    // 12, and "0" means unknown.
    const struct {
        const char* written;
        double seconds;  // NaN: no length
    } lengths[] = {{"245", 245}, {"3725.5", 3725.5}, {"0.125", 0.125}, {"", NAN}, {"0", NAN},
                   {"-1", NAN}, {"?", NAN}, {"1.2.3", NAN}, {"12abc", NAN}};
    for (const auto& row : lengths) {
        entry_fields fields;
        // Six separators leave the first six fields empty and put the text in the seventh, the
        // length.
        growable_string line((std::string(6, '\x1f') + row.written).c_str());
        ASSERT_TRUE(split_entry_fields(line, fields));
        // NaN equals nothing, itself included, so an equality check could not confirm a missing
        // length.
        if (std::isnan(row.seconds)) {
            EXPECT_TRUE(std::isnan(fields.seconds())) << row.written;
        } else {
            EXPECT_DOUBLE_EQ(fields.seconds(), row.seconds) << row.written;
        }
    }

    // Digits are read up to the first other character and leading zeros go, so "03/12" gives "3";
    // one zero is kept, so "000" gives "0". A text that does not start with a digit has no number.
    const struct {
        const char* text;
        const char* number;  // null: none
    } numbers[] = {{"3", "3"}, {"03/12", "3"}, {"0", "0"}, {"000", "0"}, {"12", "12"}, {"A1", nullptr}, {"", nullptr}};
    for (const auto& row : numbers) {
        growable_string digits;
        const bool found = leading_number({row.text, int32_t(std::string(row.text).size())}, digits);
        EXPECT_EQ(found, row.number != nullptr) << row.text;
        if (row.number) {
            EXPECT_STREQ(digits.get_text(), row.number);
        }
    }

    // Clocks cut fractions off and do not round: 59.7 is 0:59. 3725.5 is 1 hour, 2 minutes and 5
    // seconds, and hours show from there on even when not asked for; they do not wrap at a day.
    // Decimals are rounded to three places, so 0.0005 gives "0.001". Whole seconds are cut too,
    // but a length above zero gives at least 1, as 0.4 does.
    const struct {
        double seconds;
        const char* clock;
        const char* with_hours;
        const char* decimal;
        int64_t whole;
    } clocks[] = {
        {245, "4:05", "0:04:05", "245", 245},          {59.7, "0:59", "0:00:59", "59.7", 59},
        {3725.5, "1:02:05", "1:02:05", "3725.5", 3725}, {0.4, "0:00", "0:00:00", "0.4", 1},
        {360000, "100:00:00", "100:00:00", "360000", 360000}, {0.0005, "0:00", "0:00:00", "0.001", 1},
    };
    for (const auto& row : clocks) {
        growable_string clock, with_hours, decimal;
        append_clock(clock, row.seconds, false);
        append_clock(with_hours, row.seconds, true);
        append_seconds(decimal, row.seconds);
        EXPECT_STREQ(clock.get_text(), row.clock) << row.seconds;
        EXPECT_STREQ(with_hours.get_text(), row.with_hours) << row.seconds;
        EXPECT_STREQ(decimal.get_text(), row.decimal) << row.seconds;
        EXPECT_EQ(whole_seconds(row.seconds), row.whole) << row.seconds;
    }
    // An unknown length gives -1, which no real length can give.
    EXPECT_EQ(whole_seconds(NAN), -1);
}

}  // namespace
