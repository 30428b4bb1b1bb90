// The natural order of names and sort keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/text/natural_order.h"

namespace vantory::player {
namespace {

TEST(natural_order, orders_numbers_by_value_letters_without_case_and_ties_by_bytes) {
    const std::vector<std::string> expected = {
        "",           "01 - Song",  "1 - Song",  "2 - Song",  "10 - Song", "a",
        "A2",         "a10",        "Abc",        "abc",       "abc1",      "Track 9.flac",
        "track 10.flac", "Track 100", "x99999999999999999999998", "x99999999999999999999999",
    };
    std::vector<std::string> shuffled(expected.rbegin(), expected.rend());
    std::rotate(shuffled.begin(), shuffled.begin() + 5, shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(), natural_less);
    EXPECT_EQ(shuffled, expected);
}

TEST(natural_order, is_zero_only_for_the_same_bytes) {
    struct row { const char* a; const char* b; int sign; };
    const row rows[] = {
        {"abc", "abc", 0},  {"ABC", "abc", -1}, {"007", "7", -1},
        {"a7b", "a07b", 1}, {"b", "a", 1},      {"a", "ab", -1},
        {"\xC3\xA9", "e", 1},  // bytes beyond ASCII keep their byte order
    };
    for (const row& r : rows) {
        const int order = natural_compare(r.a, r.b);
        EXPECT_EQ((order > 0) - (order < 0), r.sign) << r.a << " vs " << r.b;
        const int reverse = natural_compare(r.b, r.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -r.sign) << r.b << " vs " << r.a;
    }
}

}  // namespace
}  // namespace vantory::player
