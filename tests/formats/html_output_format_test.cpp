/*
 * Calls the HTML format's methods directly on string buffers, without a host or an export. Lines
 * are rewritten in a growable buffer to check the result, and in a full fixed buffer to check that
 * a refused change leaves them whole. The fixture holds one format for each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/built_in_formats.h"
#include "tests/formats/fixed_buffer.h"
#include "kit/service.h"

namespace vantory {
namespace {

class html_format_test : public ::testing::Test {
protected:
    // Gives back the reference that `create_html_output_format` handed over, so a test must leave
    // the count at 1.
    ~html_format_test() override { format->release(); }
    std::string formatted(const std::string& text) {
        growable_string line(text.c_str(), int32_t(text.size()));
        format->format_line(line, 0, 0);
        // Taking the length from the buffer, not from a terminator, compares every byte the format
        // left.
        return std::string(line.get_text(), size_t(line.get_length()));
    }
    output_format* format = create_html_output_format();
};

TEST_F(html_format_test, format_line_cleans_and_escapes_the_line) {
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"Rock & Roll <Live>", "Rock &amp; Roll &lt;Live&gt;<br />\r\n"},
        {"AT&amp;T", "AT&amp;amp;T<br />\r\n"},                  // an entity present is escaped again
        {"<&>", "&lt;&amp;&gt;<br />\r\n"},
        {"\"it's\" \xC3\xA9 \x01", "\"it's\" \xC3\xA9 \x01<br />\r\n"},  // nothing else is escaped
        {"", "<br />\r\n"},
        {"   ", "<br />\r\n"},
        {"\x03" "c1\x03\x03" "c2\x03", "<br />\r\n"},
        {"ends in a tab\t", "ends in a tab\t<br />\r\n"},
        {"  song   \x03" "c\x03", "  song<br />\r\n"},              // spaces before a span go too
        {"keep\x03 gone", "keep<br />\r\n"},                        // an unclosed span runs to the end
        {"a\x03\t\x03" "b", "ab<br />\r\n"},
    };
    // Spaces are trimmed as if the spans were already gone: "  song   " followed by a span becomes
    // "  song". Leading spaces and a final tab stay.
    for (const auto& row : cases) EXPECT_EQ(formatted(row.line), row.expected) << "line '" << row.line << "'";
}

// Each byte becomes five, so 1,048,576 bytes grow to 5,242,880 before the line break is added.
TEST_F(html_format_test, format_line_escapes_a_megabyte_of_ampersands) {
    std::string expected;
    for (int i = 0; i < 1 << 20; ++i) expected += "&amp;";
    EXPECT_EQ(formatted(std::string(1 << 20, '&')), expected + "<br />\r\n");
}

TEST_F(html_format_test, a_line_that_cannot_grow_is_left_as_it_was) {
    for (const char* text : {"plain with spaces   ", "Rock & Roll", "a\x03" "c\x03" "b  ", ""}) {
        // The capacity is the text's own length. Trimming does not free enough: "plain with spaces
        // " has 20 bytes, but its result needs 17 plus 8 for the break. A line trimmed without
        // getting its break would fail here.
        testing::fixed_buffer line(text, std::strlen(text));
        format->format_line(line, 0, 0);
        EXPECT_EQ(line.text(), text);
    }
}

TEST_F(html_format_test, gives_its_texts_in_place_of_what_the_buffer_held) {
    const struct {
        // Captureless lambdas convert to this one pointer type; those wrapping a void method
        // return true to fit it.
        bool (*operation)(output_format&, string_buffer&);
        const char* expected;
    } cases[] = {
        {[](output_format& f, string_buffer& b) { f.get_name(b); return true; }, "HTML"},
        {[](output_format& f, string_buffer& b) { return f.get_description(b); }, "Output akin to Corvale"},
        {[](output_format& f, string_buffer& b) { f.get_file_types(b); return true; },
         "HTML File|*.html;*.htm|PHP File|*.php;*.php3;*.php4;*.php5"},
        {[](output_format& f, string_buffer& b) { return f.get_default_format(b); },
         "[%_playlist_number%. ][%artist% - ]$if(%title%,%title%,%_filename_ext%)[ '('%_length%')']"},
        {[](output_format& f, string_buffer& b) { return f.get_footer(b); },
         "</div>\r\n<div class=\"hr\"></div>\r\n</body>\r\n</html>"},
    };
    for (const auto& row : cases) {
        // The old text must vanish, so a method that appended would fail.
        growable_string buffer("<!DOCTYPE stale header>\r\n");
        EXPECT_TRUE(row.operation(*format, buffer));
        EXPECT_STREQ(buffer.get_text(), row.expected);
    }
}

TEST_F(html_format_test, counts_references_and_offers_no_other_view) {
    // Even the format's own id gives null. The counts that follow go from 1 to 2 and back, leaving
    // the fixture's reference for its destructor.
    EXPECT_EQ(format->query(output_format::id), nullptr);
    EXPECT_EQ(format->add_ref(), 2);
    EXPECT_EQ(format->release(), 1);
}

}  // namespace
}  // namespace vantory
