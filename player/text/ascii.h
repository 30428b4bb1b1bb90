#pragma once
// ASCII character rules, the same in every locale. The player compares scheme names, hosts,
// directives and suffixes with these, never with <cctype>, whose answers depend on the locale.
#include <cstddef>
#include <string_view>

namespace vantory::player {

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Answers whether `first` and `second` are equal, ASCII letters compared without case.
inline bool equal_no_case(std::string_view first, std::string_view second) {
    // Inline: readers compare every directive line with a few short names.
    if (first.size() != second.size()) return false;
    for (std::size_t index = 0; index < first.size(); ++index) {
        if (lower_ascii(first[index]) != lower_ascii(second[index])) return false;
    }
    return true;
}

// Answers whether `text` starts with `prefix`, ASCII letters compared without case.
inline bool starts_with_no_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_no_case(text.substr(0, prefix.size()), prefix);
}

}  // namespace vantory::player
