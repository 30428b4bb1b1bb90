#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/html_escape.h"

namespace vantory {
namespace {

// The rewriting of `text` (all of its bytes, NUL bytes included), checked against the length
// answered for it and the unchanged prefix.
std::string escaped(const std::string& text) {
    const int32_t length = int32_t(text.size());
    const int64_t expected_length = escaped_visible_length(text.data(), length);
    std::string out(size_t(expected_length + escaping_slack), '\0');
    const char* end = write_escaped_visible(text.data(), length, out.data());
    EXPECT_EQ(end - out.data(), expected_length);
    out.resize(size_t(expected_length));
    const size_t first_rewritten = text.find_first_of(std::string("&<>\x03\0", 5));
    EXPECT_EQ(unchanged_prefix(text.data(), length),
              int32_t(first_rewritten == std::string::npos ? text.size() : first_rewritten));
    return out;
}

std::string unescaped(const std::string& text) {
    std::string out;
    for (size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const auto& [entity, byte] : {std::pair<const char*, char>{"&amp;", '&'}, {"&gt;", '>'}, {"&lt;", '<'}}) {
            const std::string name(entity);
            if (text.compare(at, name.size(), name) == 0) {
                out += byte;
                at += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[at++];
    }
    return out;
}

TEST(html_escape_test, every_byte_survives_a_round_trip_and_only_three_are_escaped) {
    std::string all_bytes;
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != 0x03) all_bytes += char(byte);  // the colour-code mark: see below
    }
    // Entities already present, the three in a row, and runs of every length around the
    // eight bytes looked at together, so that an escaped byte falls on each place of a word.
    std::vector<std::string> texts = {all_bytes, "AT&amp;T &lt;b&gt;", "",
                                      std::string(10000, '&') + "<>" + std::string(9000, 'x')};
    for (size_t run = 0; run <= 17; ++run) {
        texts.push_back(std::string(run, 'x') + "&" + std::string(run, 'y') + "<" + std::string(run, 'z') + ">");
        texts.push_back(std::string(run, '>'));
        texts.push_back(std::string(run, '\x02') + "&" + std::string(run, '=') + "?");  // neighbours of the stops
    }
    for (const std::string& text : texts) {
        const std::string out = escaped(text);
        EXPECT_EQ(unescaped(out), text);
        EXPECT_EQ(out.find_first_of("<>"), std::string::npos);
        std::string without_entities = out;
        for (const char* entity : {"&amp;", "&gt;", "&lt;"}) {
            for (size_t at; (at = without_entities.find(entity)) != std::string::npos;) {
                without_entities.erase(at, std::strlen(entity));
            }
        }
        EXPECT_EQ(without_entities.find('&'), std::string::npos) << "an \"&\" that begins no entity";
    }
}

TEST(html_escape_test, colour_code_spans_are_left_out_and_a_nul_ends_the_text) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a\x03<red>\x03" "b&", "ab&amp;"},
        {"\x03\x03<", "&lt;"},
        {"keep\x03 gone & all", "keep"},                                          // an unclosed span
        {std::string("x&\0<", 4), "x&amp;"},
        {std::string("x\x03y\0z\x03w", 7), "x"},                                 // a NUL inside a span
        {std::string(20, 'p') + "\x03" + std::string(20, 'q') + "\x03" + std::string(20, 'r'),
         std::string(20, 'p') + std::string(20, 'r')},
    };
    for (const auto& row : cases) EXPECT_EQ(escaped(row.text), row.expected) << testing::PrintToString(row.text);
}

}  // namespace
}  // namespace vantory
