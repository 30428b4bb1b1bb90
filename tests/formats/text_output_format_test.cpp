#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "export/line_text.h"
#include "formats/built_in_formats.h"
#include "tests/formats/fixed_buffer.h"
#include "kit/service.h"

namespace vantory {
namespace {

class text_format_test : public ::testing::Test {
protected:
    ~text_format_test() override { format->release(); }
    output_format* format = create_text_output_format();
};

std::string spaces(int count) { return std::string(size_t(count), ' '); }

TEST_F(text_format_test, format_line_aligns_the_text_after_the_last_tab) {
    // The width is measured as the run measures it, on the line before any rewriting.
    const struct {
        const char* line;
        int32_t widest;
        std::string expected;
    } cases[] = {
        {"Artist - Song\t3:45", 18, "Artist - Song 3:45\r\n"},
        {"A - B\t12:07", 18, "A - B" + spaces(8) + "12:07\r\n"},
        {"a\tb\tc", 7, "a\tb" + spaces(3) + "c\r\n"},                   // earlier tabs stay
        {"abc", 5, "abc  \r\n"},                                        // no tab: spaces at the end
        {"", 4, spaces(4) + "\r\n"},
        {"\x03red\x03\x03" "blue\x03", 3, spaces(3) + "\r\n"},          // spans only: width 0
        {"a\tb\x03\t\x03" "c", 4, "a bc\r\n"},                          // a tab in a span is not the point
        {"x\ty\x80z", 5, "x" + spaces(3) + "y\r\n"},                    // the tail stops at 0x80
        {"x\ty\xC3", 3, "x y\r\n"},                                     // a cut sequence ends the tail
        {"\xFF" "a\tb", 2, "\xFF" "a" + spaces(3) + "b\r\n"},           // the head passes byte for byte
        {"a\t\xE0\x80\x90" "b", 4, "a \x10" "b\r\n"},                   // overlong: shortest form
        {"\t\xF0\x80\xA0\x80", 2, " \xE0\xA0\x80\r\n"},
        {"\t\xFD\xBF\xBF\xBF\xBF\xBF", 2, " \xFD\xBF\xBF\xBF\xBF\xBF\r\n"},  // 31 bits stay 6 bytes
        {"a\t\xE2\x99\xAA", 3, "a \xE2\x99\xAA\r\n"},
        {"\x03\xE2\x82\xAC\xE2\x82\xAC\x03" "a\tb", 3, "a" + spaces(5) + "b\r\n"},  // width -1
        // Lines of 16 to 64 bytes, the usual ones: tails of every kind of length, no tab, no
        // padding, the most padding made in one go and one space more.
        {"Artist - Title 1\t0:00", 27, "Artist - Title 1" + spaces(6) + " 0:00\r\n"},
        {"sixteen bytes ok\t", 20, "sixteen bytes ok" + spaces(3) + " \r\n"},
        {"Artist - Title\t0123456789abcdef", 40, "Artist - Title" + spaces(9) + " 0123456789abcdef\r\n"},
        {"ab\t0123456789abcdef0123456789abcdef0123456789", 47,
         "ab" + spaces(2) + " 0123456789abcdef0123456789abcdef0123456789\r\n"},
        {"no tab in these bytes", 30, "no tab in these bytes" + spaces(9) + "\r\n"},
        {"sixty-four bytes: 0123456789abcdef0123456789abcdef0123456\tx", 60,
         "sixty-four bytes: 0123456789abcdef0123456789abcdef0123456" + spaces(1) + " x\r\n"},
        {"\t0123456789abcde", 80, spaces(64) + " 0123456789abcde\r\n"},
        {"\t0123456789abcde", 81, spaces(65) + " 0123456789abcde\r\n"},
        {"a\tb\tc and more bytes", 22, "a\tb" + spaces(2) + " c and more bytes\r\n"},  // earlier tabs stay
        {"Artist\t\xE2\x99\xAA and a note", 20, "Artist" + spaces(1) + " \xE2\x99\xAA and a note\r\n"},
    };
    for (const auto& row : cases) {
        growable_string line(row.line);
        const int32_t width = visible_width(row.line);
        format->format_line(line, width, row.widest);
        EXPECT_EQ(std::string(line.get_text(), size_t(line.get_length())), row.expected)
            << "line '" << row.line << "', width " << width << ", widest " << row.widest;
    }
}

TEST_F(text_format_test, a_line_that_cannot_grow_is_left_as_it_was) {
    for (const char* text : {"Artist - Song\t3:45", "no tab", "a\x03" "c\x03\tb", "", "no tab in these bytes",
                             "Artist - Title\t0123456789abcdef"}) {
        testing::fixed_buffer line(text, std::strlen(text));
        format->format_line(line, 1, 12);
        EXPECT_EQ(line.text(), text);
    }
}

TEST_F(text_format_test, gives_its_texts_in_place_of_what_the_buffer_held) {
    growable_string buffer("stale");
    format->get_name(buffer);
    EXPECT_STREQ(buffer.get_text(), "Plain Text");
    buffer.replace("stale");
    EXPECT_TRUE(format->get_description(buffer));
    EXPECT_STREQ(buffer.get_text(), "Outputs your playlist to a text file");
    buffer.replace("stale");
    format->get_file_types(buffer);
    EXPECT_STREQ(buffer.get_text(), "Text|*.txt");
}

TEST_F(text_format_test, has_no_spec_header_or_footer_and_leaves_the_buffer_alone) {
    growable_string buffer("Text|*.txt");
    EXPECT_FALSE(format->get_default_format(buffer));
    EXPECT_FALSE(format->get_header(buffer));
    EXPECT_FALSE(format->get_footer(buffer));
    EXPECT_STREQ(buffer.get_text(), "Text|*.txt");
}

TEST_F(text_format_test, counts_references_and_offers_no_other_view) {
    EXPECT_EQ(format->query(output_format::id), nullptr);
    EXPECT_EQ(format->add_ref(), 2);
    EXPECT_EQ(format->release(), 1);
}

}  // namespace
}  // namespace vantory
