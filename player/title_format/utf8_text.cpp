/*
 * Reads UTF-8 text one character at a time to count it, cut it, compare it and change its case.
 * decode_at is the base of the walks: it yields a code point and its byte length, or a lone byte
 * of length 1 where the input is malformed, so a walk steps past bad bytes instead of stopping.
 * The in-place case functions hand a code point mapping to map_in_place, which decodes, maps and
 * encodes over the same bytes. That works because the mappings in to_upper and to_lower stay
 * within one encoded length.
 */
#include "player/title_format/utf8_text.h"

#include "player/text/strict_utf8.h"

namespace vantory::player::utf8_text {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Pairs of upper / lower case inside Latin Extended-A: either the even code point is the upper
// one (offset 0) or the odd one is (offset 1).
struct case_pair_run {
    uint32_t first;
    uint32_t last;
    uint32_t upper_parity;
};
// A run begins on an upper-case code point and ends on a lower-case one, so stepping by one inside
// a pair cannot leave it. The gaps are deliberate: 0x0130, 0x0131, 0x0138, 0x0149 and 0x017F map
// to themselves, and 0x0178 pairs with 0xFF, which the mapping functions handle on their own.
constexpr case_pair_run latin_extended_a_runs[] = {
    {0x0100, 0x012F, 0}, {0x0132, 0x0137, 0}, {0x0139, 0x0148, 1}, {0x014A, 0x0177, 0}, {0x0179, 0x017E, 1},
};

const case_pair_run* find_run(uint32_t value) {
    for (const auto& run : latin_extended_a_runs) {
        if (value >= run.first && value <= run.last) return &run;
    }
    return nullptr;
}

template <class Map>
void map_in_place(char* begin, char* end, Map map) {
    const std::string_view text(begin, std::size_t(end - begin));
    for (std::size_t at = 0; at < text.size();) {
        const decoded_char c = decode_at(text, at);
        // Malformed bytes skip the map as well as the rewrite, so a map that remembers its
        // previous character does not see them.
        if (c.valid) {
            const uint32_t mapped = map(c.value);
            if (mapped != c.value) {
                char bytes[4];
                // Every mapping keeps the length, so the character is rewritten where it stands.
                if (encode(mapped, bytes) == int(c.length)) {
                    for (uint32_t i = 0; i < c.length; ++i) begin[at + i] = bytes[i];
                }
            }
        }
        at += c.length;
    }
}

// Characters beyond ASCII do not open a word, not even punctuation, so a letter right after a long
// dash is lower-cased. The apostrophe is excluded to keep the t of "don't" small.
bool starts_word_after(uint32_t previous) {
    if (previous >= 0x80) return false;
    const bool letter_or_digit = (previous >= 'a' && previous <= 'z') || (previous >= 'A' && previous <= 'Z') ||
                                 (previous >= '0' && previous <= '9');
    return !letter_or_digit && previous != '\'';
}

}  // namespace

decoded_char decode_at(std::string_view text, std::size_t at) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const int length = strict_utf8_length(bytes, text.size() - at);
    if (length < 0) return {bytes[0], 1, false};
    // The shift strips the length marker from the lead byte: the mask is 0x7F, 0x1F, 0x0F or 0x07
    // for lengths 1 to 4. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives 0xE9.
    uint32_t value = bytes[0] & (0xFFu >> (length == 1 ? 1 : length + 1));
    for (int i = 1; i < length; ++i) value = (value << 6) | (bytes[i] & 0x3Fu);
    return {value, uint32_t(length), true};
}

std::size_t count_chars(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        // ASCII runs are the common case; skip the decoder for them.
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
        } else {
            at += decode_at(text, at).length;
        }
    }
    return count;
}

std::size_t byte_offset_of_char(std::string_view text, int64_t index) {
    std::size_t at = 0;
    // Characters vary in length, so the offset is found by walking from the start, and the cost
    // grows with `index`.
    for (int64_t i = 0; i < index && at < text.size(); ++i) at += decode_at(text, at).length;
    return at;
}

std::size_t fit_on_char_boundary(std::string_view text, std::size_t limit) {
    if (limit >= text.size()) return text.size();
    std::size_t end = limit;
    // Step back over at most three continuation bytes to the start of the cut character.
    for (int step = 0; step < 3 && end > 0 && is_continuation(static_cast<unsigned char>(text[end])); ++step) --end;
    if (end < limit) {
        const decoded_char c = decode_at(text, end);
        if (!c.valid || end + c.length <= limit) return limit;  // the bytes before `limit` were no sequence
    }
    return end;
}

int encode(uint32_t value, char (&out)[4]) {
    const auto put = [&](int i, uint32_t bits) { out[i] = static_cast<char>(bits); };
    // `out` is left untouched on a refusal, so callers must check for 0 before reading it.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    if (value < 0x80) {
        put(0, value);
        return 1;
    }
    if (value < 0x800) {
        put(0, 0xC0 | (value >> 6));
        put(1, 0x80 | (value & 0x3F));
        return 2;
    }
    if (value < 0x10000) {
        put(0, 0xE0 | (value >> 12));
        put(1, 0x80 | ((value >> 6) & 0x3F));
        put(2, 0x80 | (value & 0x3F));
        return 3;
    }
    put(0, 0xF0 | (value >> 18));
    put(1, 0x80 | ((value >> 12) & 0x3F));
    put(2, 0x80 | ((value >> 6) & 0x3F));
    put(3, 0x80 | (value & 0x3F));
    return 4;
}

uint32_t to_upper(uint32_t value) {
    if (value < 0x80) return (value >= 'a' && value <= 'z') ? value - 0x20 : value;
    if (value >= 0xE0 && value <= 0xFE && value != 0xF7) return value - 0x20;
    if (value == 0xFF) return 0x178;
    if (const case_pair_run* run = find_run(value)) {
        // Only the lower half of a pair moves: 0x101 is odd in a run of parity 0 and becomes
        // 0x100, while 0x13A is even in a run of parity 1 and becomes 0x139.
        return (value & 1u) != run->upper_parity ? value - 1 : value;
    }
    // Subtracting 0x20 from 0x3C2 would give 0x3A2, which is no letter, so it shares the capital
    // 0x3A3 with 0x3C3.
    if (value >= 0x3B1 && value <= 0x3C9) return value == 0x3C2 ? 0x3A3 : value - 0x20;  // final sigma
    if (value == 0x3AC) return 0x386;
    if (value >= 0x3AD && value <= 0x3AF) return value - 0x25;
    if (value == 0x3CC) return 0x38C;
    if (value == 0x3CD || value == 0x3CE) return value - 0x3F;
    if (value >= 0x430 && value <= 0x44F) return value - 0x20;
    if (value >= 0x450 && value <= 0x45F) return value - 0x50;
    return value;
}

uint32_t to_lower(uint32_t value) {
    if (value < 0x80) return (value >= 'A' && value <= 'Z') ? value + 0x20 : value;
    if (value >= 0xC0 && value <= 0xDE && value != 0xD7) return value + 0x20;
    if (value == 0x178) return 0xFF;
    if (const case_pair_run* run = find_run(value)) {
        return (value & 1u) == run->upper_parity ? value + 1 : value;
    }
    if (value >= 0x391 && value <= 0x3A9 && value != 0x3A2) return value + 0x20;
    if (value == 0x386) return 0x3AC;
    if (value >= 0x388 && value <= 0x38A) return value + 0x25;
    if (value == 0x38C) return 0x3CC;
    if (value == 0x38E || value == 0x38F) return value + 0x3F;
    if (value >= 0x410 && value <= 0x42F) return value + 0x20;
    if (value >= 0x400 && value <= 0x40F) return value + 0x50;
    return value;
}

void upper_in_place(char* begin, char* end) { map_in_place(begin, end, to_upper); }
void lower_in_place(char* begin, char* end) { map_in_place(begin, end, to_lower); }

void capitalize_in_place(char* begin, char* end) {
    // Starting from a space makes the first character begin a word. The map relies on being called
    // from left to right: "o'neil LIVE-set" becomes "O'neil Live-Set".
    uint32_t previous = ' ';
    map_in_place(begin, end, [&](uint32_t value) {
        const uint32_t mapped = starts_word_after(previous) ? to_upper(value) : to_lower(value);
        previous = value;
        return mapped;
    });
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const decoded_char x = decode_at(a, i);
        const decoded_char y = decode_at(b, j);
        // A lone byte 0xE9 and the character U+00E9 carry the same value, so validity has to be
        // compared before the values are.
        if (x.valid != y.valid) return false;
        if (x.valid ? to_lower(x.value) != to_lower(y.value) : x.value != y.value) return false;
        i += x.length;
        j += y.length;
    }
    return i == a.size() && j == b.size();
}

}  // namespace vantory::player::utf8_text
