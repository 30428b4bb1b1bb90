// Bytes to UTF-8, and text to lines.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "player/text/text_decoding.h"
#include "player/text/text_lines.h"
#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using namespace std::string_literals;

constexpr const char* fffd = "\xEF\xBF\xBD";

TEST(utf8_validity, hostile_sequences) {
    const struct {
        std::string bytes;
        bool valid;
        std::string repaired;  // with every U+FFFD written as '?'
    } cases[] = {
        {"plain ascii", true, "plain ascii"},
        {"\xC3\xA9", true, "\xC3\xA9"},
        {"\xE2\x82\xAC", true, "\xE2\x82\xAC"},
        {"\xF0\x9F\x8E\xB5", true, "\xF0\x9F\x8E\xB5"},
        {"\xF4\x8F\xBF\xBF", true, "\xF4\x8F\xBF\xBF"},       // U+10FFFF, the last value
        {"\xED\x9F\xBF", true, "\xED\x9F\xBF"},               // U+D7FF, just below the surrogates
        {"a\x80z", false, "a?z"},                             // lone continuation byte
        {"\xC0\xAF", false, "??"},                            // overlong '/'
        {"\xC1\xBF", false, "??"},
        {"\xE0\x80\xAF", false, "???"},                       // overlong, three bytes
        {"\xF0\x80\x80\xAF", false, "????"},                  // overlong, four bytes
        {"\xED\xA0\x80", false, "???"},                       // surrogate U+D800
        {"\xF4\x90\x80\x80", false, "????"},                  // past U+10FFFF
        {"\xF5\x80\x80\x80", false, "????"},
        {"\xFF\xFE", false, "??"},
        {"\xE2\x82", false, "?"},                             // cut at the end: one maximal part
        {"\xE2\x82x", false, "?x"},                           // cut before a new character
        {"\xF0\x9F\x8E", false, "?"},
        {"\xC3", false, "?"},
        {"nul\0byte"s, true, "nul?byte"},                     // well-formed, yet replaced
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.bytes));
        EXPECT_EQ(is_valid_utf8(row.bytes), row.valid);
        std::string repaired = repair_utf8(row.bytes);
        for (std::size_t at = repaired.find(fffd); at != std::string::npos; at = repaired.find(fffd)) {
            repaired.replace(at, 3, "?");
        }
        EXPECT_EQ(repaired, row.repaired);
    }
}

TEST(utf8_validity, every_two_byte_lead_and_follower) {
    // Every pair of bytes: valid exactly when it is one well-formed two-byte sequence or two
    // ASCII bytes; repairing a valid pair changes nothing.
    for (int lead = 0; lead < 256; ++lead) {
        for (int follower = 0; follower < 256; ++follower) {
            const std::string pair{static_cast<char>(lead), static_cast<char>(follower)};
            const bool expected = (lead < 0x80 && follower < 0x80) ||
                                  (lead >= 0xC2 && lead <= 0xDF && follower >= 0x80 && follower <= 0xBF);
            ASSERT_EQ(is_valid_utf8(pair), expected) << lead << " " << follower;
            std::size_t replaced = 0;
            const std::string repaired = repair_utf8(pair, &replaced);
            if (expected && lead != 0 && follower != 0) {
                ASSERT_EQ(repaired, pair);
            }
            if (!expected) {
                ASSERT_GT(replaced, 0u);
            }
            ASSERT_TRUE(is_valid_utf8(repaired));
        }
    }
}

// Fields are looked at several bytes at a time: a control character, U+FFFE or U+FFFF is found
// wherever it stands, across those groups too, and nothing else is taken for one.
TEST(field_text, control_characters_are_found_wherever_they_stand) {
    const std::vector<std::string> controls = {"\x01", "\x1F", "\n", "\t", std::string(1, '\0'), "\xEF\xBF\xBE", "\xEF\xBF\xBF"};
    const std::vector<std::string> harmless = {" ", "\x7F", "\xEF\xBF\xBD", "\xEF\xBB\xBF", "\xC3\xA9", "\xEF\xBF"};
    for (std::size_t at = 0; at < 20; ++at) {
        for (const std::string& control : controls) {
            const std::string text = std::string(at, 'a') + control + std::string(19 - at, 'b');
            EXPECT_TRUE(has_control_characters(text)) << at;
            EXPECT_EQ(field_text(text), std::string(at, 'a') + " " + std::string(19 - at, 'b'));
        }
        for (const std::string& other : harmless) {
            EXPECT_FALSE(has_control_characters(std::string(at, 'a') + other + std::string(19 - at, 'b'))) << at;
            EXPECT_FALSE(has_control_characters(std::string(at, 'a') + other)) << at;
        }
    }
}

TEST(text_decoding, encodings_and_byte_order_marks) {
    const struct {
        std::string bytes;
        text_encoding rule;
        std::string text;
        std::string_view encoding;
        std::size_t replaced;
        std::size_t first_replaced_line;
    } cases[] = {
        {"Beyonc\xC3\xA9", text_encoding::utf8_or_windows_1252, "Beyonc\xC3\xA9", "UTF-8", 0, 0},
        {"Beyonc\xE9", text_encoding::utf8_or_windows_1252, "Beyonc\xC3\xA9", "Windows-1252", 0, 0},
        // One invalid byte makes the whole text Windows-1252, valid sequences included.
        {"\xC3\xA9 \xE9", text_encoding::utf8_or_windows_1252, "\xC3\x83\xC2\xA9 \xC3\xA9", "Windows-1252", 0, 0},
        {"\x80\x8A\x9F", text_encoding::utf8_or_windows_1252, "\xE2\x82\xAC\xC5\xA0\xC5\xB8", "Windows-1252", 0, 0},
        {"a\r\nb\x81", text_encoding::utf8_or_windows_1252, "a\r\nb"s + fffd, "Windows-1252", 1, 2},
        {"a\nb\n\xE9", text_encoding::utf8, "a\nb\n"s + fffd, "UTF-8", 1, 3},
        {"\xEF\xBB\xBF#EXTM3U", text_encoding::utf8, "#EXTM3U", "UTF-8", 0, 0},
        {"\xEF\xBB\xBF\xE9", text_encoding::utf8_or_windows_1252, "\xC3\xA9", "Windows-1252", 0, 0},
        {"\xFF\xFE" "a\0\xE9\0\r\0\n\0\x3C\xD8\xB5\xDF"s, text_encoding::utf8, "a\xC3\xA9\r\n\xF0\x9F\x8E\xB5", "UTF-16LE", 0, 0},
        {"\xFE\xFF\0a\xD8\x3C\0b"s, text_encoding::utf8_or_windows_1252, "a"s + fffd + "b", "UTF-16BE", 1, 1},
        {"\xFF\xFE" "a\0b"s, text_encoding::utf8, "a"s + fffd, "UTF-16LE", 1, 1},  // odd last byte
        {"one\rtwo\0"s, text_encoding::utf8, "one\rtwo"s + fffd, "UTF-8", 1, 2},
        {"", text_encoding::utf8, "", "UTF-8", 0, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.bytes));
        const decoded_text decoded = decode_text(row.bytes, row.rule);
        EXPECT_EQ(decoded.text, row.text);
        EXPECT_EQ(decoded.source_encoding, row.encoding);
        EXPECT_EQ(decoded.replaced_count, row.replaced);
        EXPECT_EQ(decoded.first_replaced_line, row.first_replaced_line);
    }
}

TEST(text_decoding, windows_1252_covers_every_byte) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
    // Not UTF-8, so read as Windows-1252.
    const decoded_text decoded = decode_text(all, text_encoding::utf8_or_windows_1252);
    EXPECT_EQ(decoded.source_encoding, "Windows-1252");
    EXPECT_TRUE(is_valid_utf8(decoded.text));
    EXPECT_EQ(decoded.replaced_count, 5u);  // 0x81, 0x8D, 0x8F, 0x90, 0x9D are undefined
    EXPECT_NE(decoded.text.find("\xC3\xBF"), std::string::npos);  // 0xFF is U+00FF
}

TEST(line_splitting, every_line_end) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\r", {"", ""}},
        {"\n\r\n", {"", ""}},
        {"a\rb\rc\nd\r\n", {"a", "b", "c", "d"}},  // lone CRs before the first LF
        {"", {""}},
        {"last line without end", {"last line without end"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.text));
        std::vector<std::string> lines;
        line_splitter splitter(row.text);
        std::string_view line;
        while (splitter.next(line)) {
            lines.emplace_back(line);
            EXPECT_EQ(splitter.line_number(), lines.size());
        }
        EXPECT_EQ(lines, row.lines);
    }
}

// Line ends are looked for a stretch ahead at a time: lines split as a byte-by-byte reading
// splits them, whatever lies far ahead (a CR after 100,000 bytes of LF lines, in a long line,
// at the very end).
TEST(line_splitting, line_ends_far_apart) {
    const auto byte_by_byte = [](const std::string& text) {
        std::vector<std::string> lines;
        std::string line;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text[at] != '\r' && text[at] != '\n') {
                line += text[at];
                continue;
            }
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
            lines.push_back(std::exchange(line, {}));
        }
        if (!line.empty() || lines.empty()) lines.push_back(line);
        return lines;
    };
    std::string many;
    for (int line = 0; line < 20000; ++line) many += "line " + std::to_string(line) + "\n";
    const std::string long_line(200000, 'x');
    const std::string cases[] = {
        many + "a\rb\r\nc\n" + many,
        many + "\r",
        long_line + "\r" + long_line + "\n" + many,
        "\r" + many + long_line,
        many + long_line + "\r\n" + "end",
    };
    for (const std::string& text : cases) {
        std::vector<std::string> lines;
        line_splitter splitter(text);
        std::string_view line;
        while (splitter.next(line)) lines.emplace_back(line);
        EXPECT_EQ(lines, byte_by_byte(text)) << text.size();
    }
}

// The same Windows-1252 bytes read from an .m3u, an .m3u8 and a .pls.
TEST(text_decoding, playlist_files_by_suffix) {
    testing::temp_folder folder;
    const std::string legacy = "#EXTINF:1,Beyonc\xE9 - Halo\n\xE9t\xE9.mp3\n";
    EXPECT_EQ(testing::load_and_dump(folder.write("list.m3u", legacy), folder.path()), R"(#1 été.mp3
  resolved $DIR/été.mp3
  length 1
  artist Beyoncé
  title Halo
)");
    EXPECT_EQ(testing::load_and_dump(folder.write("list.m3u8", legacy), folder.path()), R"(#1 �t�.mp3
  resolved $DIR/�t�.mp3
  length 1
  artist Beyonc�
  title Halo
warning $DIR/list.m3u8:1: replaced 3 invalid or NUL byte sequence(s) of this UTF-8 text with U+FFFD (the first on this line)
)");
    EXPECT_EQ(testing::load_and_dump(folder.write("list.pls", "\xEF\xBB\xBF[playlist]\nFile1=caf\xC3\xA9.mp3\n"), folder.path()),
              R"(#1 café.mp3
  resolved $DIR/café.mp3
)");
}

}  // namespace
}  // namespace vantory::player
