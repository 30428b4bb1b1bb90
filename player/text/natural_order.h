#pragma once
// The natural order in which people expect names and sort keys: runs of digits compare by their
// value (`2 - Song` before `10 - Song`), letters without regard to ASCII case, and two texts
// that are equal that way are ordered by their bytes, so the order is total and repeatable.
#include <cstddef>
#include <string_view>

namespace vantory::player {

namespace natural_order_detail {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

inline unsigned char fold_case(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// Compares the digit runs that start at `a[i]` and `b[j]` by value and moves both indexes past
// them; answers <0, 0 or >0. Leading zeros do not count, so `007` equals `7` here.
inline int compare_numbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
    while (i < a.size() && a[i] == '0') ++i;
    while (j < b.size() && b[j] == '0') ++j;
    const std::size_t a_start = i;
    const std::size_t b_start = j;
    while (i < a.size() && is_digit(a[i])) ++i;
    while (j < b.size() && is_digit(b[j])) ++j;
    const std::size_t a_digits = i - a_start;
    const std::size_t b_digits = j - b_start;
    if (a_digits != b_digits) return a_digits < b_digits ? -1 : 1;
    return a.substr(a_start, a_digits).compare(b.substr(b_start, b_digits));
}

}  // namespace natural_order_detail

// Answers <0 when `a` comes before `b` in natural order, >0 when after, 0 only when the two
// texts are byte for byte the same.
inline int natural_compare(std::string_view a, std::string_view b) {
    using namespace natural_order_detail;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            if (const int order = compare_numbers(a, i, b, j); order != 0) return order;
            continue;
        }
        const unsigned char x = fold_case(a[i]);
        const unsigned char y = fold_case(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    return a.compare(b);  // equal as people read them: the bytes decide
}

inline bool natural_less(std::string_view a, std::string_view b) { return natural_compare(a, b) < 0; }

}  // namespace vantory::player
