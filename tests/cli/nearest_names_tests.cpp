#include <gtest/gtest.h>

#include "cli/nearest_names.h"

namespace vantory::cli {
namespace {

const std::vector<std::string> formats{"Plain Text", "HTML", "M3U8", "PLS", "XSPF", "CSV", "JSON", "Markdown Table",
                                       "HTML5 Page"};

TEST(nearest_names, a_slip_of_the_keys_finds_the_name_meant) {
    const struct {
        const char* typed;
        std::vector<std::string> expected;
    } cases[] = {
        {"plian", {"Plain Text"}},          // two letters swapped, against the name's beginning
        {"PLAIN TEXY", {"Plain Text"}},     // case does not count
        {"csvv", {"CSV"}},                  // one letter too many
        {"jsn", {"JSON"}},                  // one too few
        {"htlm", {"HTML", "HTML5 Page"}},   // as near to both: in their order
        {"markdwn table", {"Markdown Table"}},
        {"pls", {"PLS"}},                   // the nearest only, not Plain Text one edit further
        {"nope", {}},
        {"xl", {}},  // two letters are a slip away from almost anything
        {"", {}},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(nearest_names(row.typed, formats), row.expected) << row.typed;
    }
}

TEST(nearest_names, edits_are_counted_once_each) {
    EXPECT_EQ(edit_distance("abc", "abc"), 0u);
    EXPECT_EQ(edit_distance("abc", "ABC"), 0u);
    EXPECT_EQ(edit_distance("abc", "acb"), 1u);
    EXPECT_EQ(edit_distance("abc", "abxc"), 1u);
    EXPECT_EQ(edit_distance("abc", ""), 3u);
    EXPECT_EQ(edit_distance("kitten", "sitting"), 3u);
}

TEST(nearest_names, names_are_listed_as_a_sentence_says_them) {
    EXPECT_EQ(one_of({}), "");
    EXPECT_EQ(one_of({"A"}), "A");
    EXPECT_EQ(one_of({"A", "B"}), "A or B");
    EXPECT_EQ(one_of({"A", "B", "C"}), "A, B or C");
}

}  // namespace
}  // namespace vantory::cli
