#pragma once
// Finding the few bytes a line-text rule stops at, eight bytes at a time: the ordinary bytes
// between them are skipped a word at a time and copied in bulk by the caller. A word is read
// as the targets' CPUs (x86) read it: its first byte in memory is its lowest.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kit/string_buffer.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "byte_scan reads words with their first byte lowest"
#endif

namespace vantory::byte_scan {

using word = uint64_t;

constexpr word ones = 0x0101010101010101u;
constexpr word high_bits = 0x8080808080808080u;

// Answers the word whose every byte is `byte`.
constexpr word repeated(unsigned char byte) { return ones * byte; }

// Answers a word with the high bit set in each byte of `bytes` that is 0, and perhaps in a
// byte 0x01 just above one in significance (the subtraction's borrow); 0 when no byte is 0.
constexpr word zero_bytes(word bytes) { return (bytes - ones) & ~bytes & high_bits; }

// Answers the place in memory (0 to 7) of the first byte whose high bit `flags` sets (not 0).
inline int first_flagged(word flags) { return __builtin_ctzll(flags) / 8; }

// Answers `flags` less the flags of the first `count` bytes in memory (0 to 7).
inline word without_first(word flags, int count) { return flags & (~word(0) << (8 * count)); }

// Answers the eight bytes at `at`, which need no alignment.
inline word load(const char* at) {
    word bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

// Writes the eight bytes of `bytes` at `at`, which needs no alignment.
inline void store(char* at, word bytes) { std::memcpy(at, &bytes, sizeof bytes); }

// Answers the first byte in [at, end) for which `stops(byte)` holds, or `end`; the bytes from
// `begin` (at or before `at`) to `end` must be readable. `candidates(word)` answers the flags
// (as `zero_bytes` gives them) of the bytes of a word that may stop the scan: at least every
// byte that does. Each candidate is checked with `stops`; the bytes of a word without one are
// passed over together.
template <typename word_test, typename byte_test>
const char* find_first(const char* begin, const char* at, const char* end, word_test candidates, byte_test stops) {
    while (end - at >= int(sizeof(word))) {
        const word flags = candidates(load(at));
        if (flags == 0) {
            at += sizeof(word);
            continue;
        }
        const char* candidate = at + first_flagged(flags);
        if (stops(static_cast<unsigned char>(*candidate))) return candidate;
        at = candidate + 1;
    }
    // The last few bytes: as the end of a word that ends with the text when the text is long
    // enough, else one by one.
    if (at == end) return end;
    if (end - begin >= int(sizeof(word))) {
        const char* last_word = end - sizeof(word);
        word flags = without_first(candidates(load(last_word)), int(at - last_word));
        while (flags != 0) {
            const int place = first_flagged(flags);
            if (stops(static_cast<unsigned char>(last_word[place]))) return last_word + place;
            if (place == int(sizeof(word)) - 1) break;
            flags = without_first(flags, place + 1);
        }
        return end;
    }
    for (; at != end; ++at) {
        if (stops(static_cast<unsigned char>(*at))) return at;
    }
    return end;
}

// Answers true when every byte of the `length` bytes at `text` is below 0x80.
inline bool is_ascii(const char* text, std::size_t length) {
    std::size_t at = 0;
    word high = 0;
    for (; length - at >= sizeof(word); at += sizeof(word)) high |= load(text + at);
    for (; at < length; ++at) high |= static_cast<unsigned char>(text[at]);
    return (high & high_bits) == 0;
}

#if defined(__SSE2__)
// Answers one bit per byte of the sixteen `bytes` (the first byte in memory the lowest bit),
// set where the byte is `value` or 0.
inline unsigned value_or_nul_bits(__m128i bytes, char value) {
    const __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(value)),
                                       _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#endif

// The bytes of `text` before its first NUL, at most `max_length`, as bounded_length answers.
// A short text that lies well inside a page of memory is looked at sixteen bytes at a time: a
// read there cannot fault, though it may look past the text's end, whose bytes are not used
// (the C library's searches do the same). The sanitizers would take that for a fault, so they
// do not look inside.
#if defined(__SSE2__)
#if defined(__GNUC__) || defined(__clang__)
__attribute__((no_sanitize("address", "thread")))
#endif
inline int32_t text_length_within(const char* text, int32_t max_length) {
    constexpr std::uintptr_t page = 4096;  // the smallest page: larger ones hold whole ones
    constexpr int32_t short_text = 64;
    if (text == nullptr || max_length <= 0 || max_length > short_text ||
        (reinterpret_cast<std::uintptr_t>(text) & (page - 1)) > page - short_text) {
        return bounded_length(text, max_length);
    }
    for (int32_t at = 0; at < max_length; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        const auto nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        if (nul != 0) {
            const int32_t found = at + __builtin_ctz(nul);
            return found < max_length ? found : max_length;
        }
    }
    return max_length;
}
#else
inline int32_t text_length_within(const char* text, int32_t max_length) { return bounded_length(text, max_length); }
#endif

}  // namespace vantory::byte_scan
