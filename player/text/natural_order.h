#pragma once
// The order in which people expect names and sort keys, for the folder scan and --sort alike:
//
// 1. Letters without case or accents first: Ó with O, é with e, ß with ss, full-width forms
//    with their plain ones, and the letters the Unicode decompositions leave whole but readers
//    take for accented ones (Ø with O, Ł with L, Đ and Ð with D, Æ with AE, Œ with OE, Þ with TH,
//    ı with i). Runs of digits compare by their value (`2 - Song` before `10 - Song`, `007`
//    with `7`), the decimal digits of every script read as 0 to 9. Other characters compare by code point after that folding, so each
//    script keeps its own order and scripts follow one another in Unicode's order.
// 2. Then accents, still without case: `resume` before `résumé`.
// 3. Then the bytes, so that case decides next (upper case before lower case: `Abc` before
//    `abc`) and the order is total and repeatable: two texts tie only when they are the same.
//
// Bytes that are not valid UTF-8 count as U+FFFD in the first two steps. Unicode's rules come
// from utf8proc; a build without it (VANTORY_WITH_UTF8PROC off) folds ASCII letters alone, and
// says so through natural_order_folds_unicode().
#include <cstddef>
#include <string>
#include <string_view>

namespace vantory::player {

// Answers <0 when `a` comes before `b` in the order above, >0 when after, 0 only when the two
// texts are byte for byte the same.
int natural_compare(std::string_view a, std::string_view b);

inline bool natural_less(std::string_view a, std::string_view b) { return natural_compare(a, b) < 0; }

// A text made ready to be compared many times, as a sort does: the folding is done once, and
// the key holds its text, so that a sort reads one place for each.
class natural_sort_key {
public:
    natural_sort_key() = default;
    explicit natural_sort_key(std::string text);

    const std::string& text() const { return text_; }

    // The same answer as natural_compare(a.text(), b.text()).
    friend int compare(const natural_sort_key& a, const natural_sort_key& b);

private:
    std::string text_;
    // Empty when the text is ASCII: it is then folded while it is compared. Otherwise step 1's
    // text, followed by step 2's when that differs.
    std::string folded_;
    std::size_t accents_at_ = 0;  // where step 2's text starts in folded_
};

// Whether this build folds case and accents beyond ASCII (it has utf8proc).
bool natural_order_folds_unicode();

}  // namespace vantory::player
