#pragma once
// Character-level views of UTF-8 text for the title-format functions. A byte that does not
// start a valid, shortest-form sequence (U+0000..U+10FFFF without surrogates) counts as one
// character of its own and is never changed, so bad input is counted and cut consistently and
// a valid sequence is never split.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vantory::player::utf8_text {

struct decoded_char {
    uint32_t value;   // the code point, or the lone byte's value when `valid` is false
    uint32_t length;  // bytes taken, 1 to 4
    bool valid;
};

// Decodes the character at byte `at` of `text` (at < text.size()).
decoded_char decode_at(std::string_view text, std::size_t at);

// Answers the number of characters of `text`.
std::size_t count_chars(std::string_view text);

// Answers the byte offset where character `index` starts; text.size() when `index` reaches
// past the end, 0 when it is negative.
std::size_t byte_offset_of_char(std::string_view text, int64_t index);

// Answers the largest byte count not above `limit` that ends `text` on a character boundary.
std::size_t fit_on_char_boundary(std::string_view text, std::size_t limit);

// Writes the UTF-8 form of `value` into `out` and answers its length, or 0 when `value` is a
// surrogate, zero or above U+10FFFF.
int encode(uint32_t value, char (&out)[4]);

// Simple case mapping for ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic; other
// characters answer themselves. A mapped character always keeps its UTF-8 length.
uint32_t to_upper(uint32_t value);
uint32_t to_lower(uint32_t value);

// Maps every character of [begin, end) in place with to_upper / to_lower.
void upper_in_place(char* begin, char* end);
void lower_in_place(char* begin, char* end);
// Lower-cases the text, then upper-cases the first letter of each word. A word starts at a
// letter that follows the start, or an ASCII character that is not a letter, digit or apostrophe.
void capitalize_in_place(char* begin, char* end);

// Answers whether `a` and `b` hold the same characters, ignoring case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace vantory::player::utf8_text
