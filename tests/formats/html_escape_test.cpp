#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "formats/html_escape.h"

namespace vantory {
namespace {

std::string escaped(const std::string& text) {
    growable_string out;
    EXPECT_TRUE(append_escaped(text.data(), int32_t(text.size()), out));
    EXPECT_EQ(escaped_length(text.data(), int32_t(text.size())), out.get_length());
    return std::string(out.get_text(), size_t(out.get_length()));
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
    for (int byte = 1; byte < 256; ++byte) all_bytes += char(byte);
    // Runs longer than the writer's block, entities already present, and the three in a row.
    std::vector<std::string> texts = {all_bytes, "AT&amp;T &lt;b&gt;", "",
                                      std::string(10000, '&') + "<>" + std::string(9000, 'x')};
    // Runs and entities ending just before, at and just past the writer's block of 4096 bytes.
    for (const std::size_t run : {4091, 4092, 4095, 4096, 4097}) {
        texts.push_back(std::string(run, 'x') + "&" + std::string(run, 'y') + "<");
        texts.push_back(std::string(run, '>'));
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

}  // namespace
}  // namespace vantory
