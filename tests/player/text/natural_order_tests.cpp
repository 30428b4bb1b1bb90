// The natural order of names and sort keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "player/text/natural_order.h"

namespace vantory::player {
namespace {

// Sorts a shuffled copy of `expected` both ways, with natural_less and with sort keys.
void expect_sorted_as(const std::vector<std::string>& expected) {
    std::vector<std::string> shuffled = expected;
    std::mt19937 random(7);
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<std::string> by_compare = shuffled;
    std::sort(by_compare.begin(), by_compare.end(), natural_less);
    EXPECT_EQ(by_compare, expected);
    std::vector<natural_sort_key> keys(shuffled.begin(), shuffled.end());
    std::sort(keys.begin(), keys.end(), [](const natural_sort_key& a, const natural_sort_key& b) { return compare(a, b) < 0; });
    std::vector<std::string> by_key;
    for (const natural_sort_key& key : keys) by_key.emplace_back(key.text());
    EXPECT_EQ(by_key, expected);
}

TEST(natural_order, orders_numbers_by_value_letters_without_case_and_ties_by_bytes) {
    expect_sorted_as({
        "",           "01 - Song",  "1 - Song",  "2 - Song",  "10 - Song", "a",
        "A2",         "a10",        "Abc",        "abc",       "abc1",      "Track 9.flac",
        "track 10.flac", "Track 100", "x99999999999999999999998", "x99999999999999999999999",
    });
}

// Names in several scripts, with accents and cases: letters first, then accents, then case.
TEST(natural_order, letters_before_accents_before_case_in_every_script) {
    if (!natural_order_folds_unicode()) GTEST_SKIP() << "this build folds ASCII letters alone (no utf8proc)";
    expect_sorted_as({
        "2 Unlimited",
        "10cc",
        "Abba",
        "\xC3\x86neas",                 // Æneas, as "aeneas"
        "Beyonc\xC3\xA9",               // Beyoncé
        "\xC3\x89" "dith Piaf",         // Édith: with E, before F
        "Fela Kuti",
        "\xEF\xBC\xA6" "ull width",     // Ｆull width: with F
        "Lorde",
        "\xC5\x81" "ukasz",             // Łukasz: with L
        "Motorhead",
        "Mot\xC3\xB6rhead",             // Motörhead: after Motorhead, the accent breaks the tie
        "Ol\xC3\xA1",                   // Olá
        "\xC3\x93lafur & Co",           // Ólafur: with O, not after Z
        "\xC3\x98resund",               // Øresund: with O
        "Resume",                       // case breaks the tie after accents: the bytes decide
        "resume",
        "r\xC3\xA9sum\xC3\xA9",         // résumé
        "Strasse",
        "Stra\xC3\x9F" "e",             // Straße, as "strasse"; then the bytes decide
        "Track 2",
        "Track 10",
        "Z\xC3\xA9 Carioca",            // Zé Carioca
        "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1",   // Αθήνα: Greek after Latin
        "\xCE\xB1\xCE\xB8\xCE\xB7\xCE\xBD\xCE\xB1",   // αθηνα: with Αθήνα, accents then decide
        "\xD0\x91\xD0\xB0\xD0\xBB",                   // Бал: Cyrillic
        "\xD7\x90\xD7\x91",                           // אב: Hebrew
        "\xD8\xA3\xD9\x85",                           // أم: Arabic
        "\xE3\x81\x8B\xE3\x81\x8D",                   // かき: Japanese kana
        "\xE3\x81\x8C\xE3\x81\x8D",                   // がき: the voicing mark is an accent
        "\xE6\x9D\xB1\xE4\xBA\xAC",                   // 東京
    });
}

TEST(natural_order, is_zero_only_for_the_same_bytes) {
    struct row { const char* a; const char* b; int sign; };
    const row rows[] = {
        {"abc", "abc", 0},  {"ABC", "abc", -1}, {"007", "7", -1},
        {"a7b", "a07b", 1}, {"b", "a", 1},      {"a", "ab", -1},
        {"\xC3\xA9", "\xC3\xA9", 0},
        {"e\xCC\x81", "\xC3\xA9", -1},  // é written as e and a mark, or as one character: bytes decide
        {"\xFF", "\xFE", 1},            // invalid bytes: U+FFFD each, then the bytes
        {"\xD9\xA1\xD9\xA0", "\xD9\xA2", natural_order_folds_unicode() ? 1 : -1},  // Arabic-Indic 10 after 2
        {"\xE0\xA5\xA9", "4", natural_order_folds_unicode() ? -1 : 1},          // Devanagari 3 before 4
        {"\xC3\xA9", "f", natural_order_folds_unicode() ? -1 : 1},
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
