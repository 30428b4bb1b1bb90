// The line list keeps each text where it was formatted and finds it again by walking: every
// line read back is the line kept, wherever its text went (a new block, a block of its own, a
// line kept apart whole).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/line_text.h"
#include "export/output_line.h"
#include "kit/allocation_fault_hook.h"

namespace vantory {
namespace {

// Formats `text` into the list as the host does, in pieces of `piece` bytes (0: one set).
bool keep(output_line_list& lines, const std::string& text, std::size_t piece) {
    string_buffer& line = lines.start_line();
    if (piece == 0) {
        line.set(text.c_str(), int32_t(text.size()));
    } else {
        line.set("", 0);
        for (std::size_t at = 0; at < text.size(); at += piece) {
            line.append(text.c_str() + at, int32_t(std::min(piece, text.size() - at)));
        }
    }
    return lines.keep_line();
}

void expect_lines(const output_line_list& lines, const std::vector<std::string>& texts) {
    ASSERT_EQ(lines.size(), texts.size());
    std::size_t index = 0;
    for (const output_line& line : lines) {
        const std::string& text = texts[index];
        const line_measure measured = measure_line(text.c_str(), int32_t(text.size()));
        ASSERT_EQ(std::string(line.text, std::size_t(line.length)), text) << "line " << index;
        EXPECT_EQ(line.width, measured.width) << "line " << index;
        EXPECT_EQ(line.has_color_code, measured.has_color_code) << "line " << index;
        ++index;
    }
    EXPECT_EQ(index, texts.size());
}

TEST(output_line_list, reads_back_every_line_kept) {
    std::vector<std::string> texts;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3000; ++i) texts.push_back("Artist " + std::to_string(i) + " - Title\t" + std::to_string(i % 60));
        texts.push_back("");
        texts.push_back("");
        texts.push_back(std::string(253, 'n'));    // 2 bytes
        texts.push_back(std::string(254, 'n'));
        texts.push_back(std::string(255, 'n'));    // the longest line kept in 2 bytes
        texts.push_back(std::string(256, 'n'));    // kept in 5
        texts.push_back(std::string(127, 'c'));    // the longest usual line, kept in 1 byte
        texts.push_back(std::string(128, 'c'));    // kept in 2
        const auto accented = [](int letters) {
            std::string text;
            for (int i = 0; i < letters; ++i) text += "\xC3\xA9";
            return text;
        };
        texts.push_back(accented(61));             // 61 bytes that are not columns: 2 bytes
        texts.push_back(accented(62));             // 62: 3 bytes
        texts.push_back(accented(120));            // 240 bytes, 120 columns: 3 bytes
        texts.push_back(std::string(20000, 'a'));  // a block of its own, kept in 5 bytes
        texts.push_back("after a long one");
        texts.push_back(std::string(40000, 'w'));  // too wide for 5 bytes: kept apart
        texts.push_back(std::string(70000, 'l'));  // too long for 5 bytes
        texts.push_back("\x03" "\xC3\xA9\xC3\xA9\x03" "x");  // a negative width, in 2 bytes
        texts.push_back("\x03" + accented(40) + "\x03");    // one 2 bytes do not hold: kept apart
        texts.push_back("colour \x03" "ff\x03" "end");
        texts.push_back("\x03" + std::string(59, 'x') + "\x03" "y");  // a mark and 61 bytes not columns
        texts.push_back("\x03" + std::string(60, 'x') + "\x03" "y");  // 62: 3 bytes
        texts.push_back("");
        // A mark or an accented letter first or last, in lines of every length the copy looks
        // at in its own way: below a word, below sixteen bytes, up to 64, past it.
        for (const std::size_t length : {1, 5, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 100}) {
            for (const char* odd : {"\x03", "\xC3\xA9", "\xFF"}) {
                const std::string plain(length, 'p');
                texts.push_back(plain);
                texts.push_back(odd + plain);
                texts.push_back(plain + odd);
            }
        }
    }
    for (const std::size_t piece : {std::size_t(0), std::size_t(7), std::size_t(5000)}) {
        output_line_list lines;
        for (const std::string& text : texts) ASSERT_TRUE(keep(lines, text, piece));
        EXPECT_EQ(lines.back().length, int32_t(texts.back().size()));
        expect_lines(lines, texts);
        // Emptied and used again, as a second run does.
        lines.clear();
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(lines.begin(), lines.end());
        ASSERT_TRUE(lines.reserve(4));
        for (std::size_t i = 0; i < 4; ++i) ASSERT_TRUE(keep(lines, texts[texts.size() - 1 - i], piece));
        expect_lines(lines, {texts.rbegin(), texts.rbegin() + 4});
    }
}

// What the host does to a line after setting it is measured too: a cut, an addition, a text
// cut short at a NUL.
TEST(output_line_list, a_line_changed_after_it_was_set_is_measured_as_it_ends) {
    output_line_list lines;
    string_buffer& cut = lines.start_line();
    cut.set("\xC3\xA9t\xC3\xA9 long enough to be looked at", -1);
    cut.truncate(5);  // "été"
    ASSERT_TRUE(lines.keep_line());
    string_buffer& added = lines.start_line();
    added.set("plain text of more than sixteen bytes", -1);
    added.append(" \x03" "ff\x03", -1);
    ASSERT_TRUE(lines.keep_line());
    string_buffer& stopped = lines.start_line();
    stopped.set("before\0\xC3\xA9 after", 15);
    ASSERT_TRUE(lines.keep_line());
    expect_lines(lines, {"\xC3\xA9t\xC3\xA9", "plain text of more than sixteen bytes \x03" "ff\x03", "before"});
}

// Memory running out while a line is kept (for its text's block or its record's room, alone
// or after the other was had) loses that line alone: the lines before it read back as they
// were, and the list takes it after.
TEST(output_line_list, a_line_that_cannot_be_kept_leaves_the_list_as_it_was) {
    output_line_list lines;
    fail_nth_allocation(1);
    EXPECT_FALSE(lines.reserve(10));
    fail_nth_allocation(0);
    std::vector<std::string> kept;
    int failures = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string text = i % 100 == 50 ? std::string(70000, 'l')                // kept apart
                                 : i % 5 == 2  ? std::string(300 + std::size_t(i), 'w')  // in 5 bytes
                                 : i % 9 == 4  ? "\xC3\xA9t\xC3\xA9 " + std::to_string(i)  // in 2
                                               : "line " + std::to_string(i);            // in 1
        for (int64_t n = 1;; ++n) {
            fail_nth_allocation(n);  // the keep's n-th allocation, if it makes that many
            const bool taken = lines.append(text.c_str(), int32_t(text.size()));
            fail_nth_allocation(0);
            if (taken) break;
            ++failures;
            expect_lines(lines, kept);
            ASSERT_LT(n, 3) << "line " << i;  // a keep makes two allocations at most
        }
        kept.push_back(text);
    }
    EXPECT_GT(failures, 10);
    expect_lines(lines, kept);
}

TEST(output_line_list, a_line_may_be_set_from_its_own_text) {
    output_line_list lines;
    ASSERT_TRUE(keep(lines, "first", 0));
    string_buffer& line = lines.start_line();
    line.set("abcdef", -1);
    line.set(line.get_text() + 2, 3);  // "cde"
    line.append(line.get_text(), -1);  // "cdecde"
    ASSERT_TRUE(lines.keep_line());
    ASSERT_TRUE(lines.append("third", 5));
    expect_lines(lines, {"first", "cdecde", "third"});
}

}  // namespace
}  // namespace vantory
