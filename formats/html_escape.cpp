#include "formats/html_escape.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "export/byte_scan.h"
#include "export/line_text.h"

namespace vantory {

namespace {

using namespace byte_scan;

// What each byte becomes: the three escaped ones their entity (its bytes as a word, first
// byte lowest) of 1 + `growth` bytes; the mark and NUL stop the copying of plain bytes too.
struct byte_table {
    word entity[256] = {};
    uint8_t growth[256] = {};
    bool stops[256] = {};
    constexpr byte_table() {
        entity[static_cast<unsigned char>('&')] = 0x3B706D6126u;  // "&amp;"
        entity[static_cast<unsigned char>('>')] = 0x3B746726u;    // "&gt;"
        entity[static_cast<unsigned char>('<')] = 0x3B746C26u;    // "&lt;"
        growth[static_cast<unsigned char>('&')] = 4;
        growth[static_cast<unsigned char>('>')] = 3;
        growth[static_cast<unsigned char>('<')] = 3;
        stops[static_cast<unsigned char>('&')] = true;
        stops[static_cast<unsigned char>('>')] = true;
        stops[static_cast<unsigned char>('<')] = true;
        stops[static_cast<unsigned char>(color_code_mark)] = true;
        stops[0] = true;
    }
};
constexpr byte_table table;

// Flags every "&", ">", "<", mark and NUL of a word (and the bytes 0x01 and 0x02, which the
// table then passes). Each is the ASCII byte that becomes 0 in one of three forms of the word:
// the bytes 0 to 3 lose their upper six bits, "&" is itself cleared, and ">" and "<" are ">"
// once their bit 1 is set. The three share one test for a 0 among ASCII bytes. (Function
// objects rather than functions, so that the scan is compiled with them inline.)
constexpr auto stop_candidates = [](word bytes) {
    const word marks_and_nul = bytes & repeated(0xFC);
    const word ampersands = bytes ^ repeated('&');
    const word angle_brackets = (bytes | repeated(0x02)) ^ repeated('>');
    return ((marks_and_nul - ones) | (ampersands - ones) | (angle_brackets - ones)) & ~bytes & high_bits;
};
constexpr auto is_stop = [](unsigned char byte) { return table.stops[byte]; };

// The first byte at or after `at` that is not written as it is, or `end`; the text begins at
// `begin`.
const char* next_stop(const char* begin, const char* at, const char* end) {
    return find_first(begin, at, end, stop_candidates, is_stop);
}

constexpr auto mark_or_nul_candidates = [](word bytes) { return ((bytes & repeated(0xFC)) - ones) & ~bytes & high_bits; };
constexpr auto is_mark_or_nul = [](unsigned char byte) {
    return byte == 0 || byte == static_cast<unsigned char>(color_code_mark);
};

// Answers the byte after the span that begins at `mark`, or null when the text ends in the
// span (at `end`, or at a NUL inside it).
const char* after_span(const char* begin, const char* mark, const char* end) {
    const char* close = find_first(begin, mark + 1, end, mark_or_nul_candidates, is_mark_or_nul);
    return close != end && *close != '\0' ? close + 1 : nullptr;
}

// What writing a word came to: where the next byte goes, and the mark or NUL that stopped
// it (null when the word was written whole).
struct written_word {
    char* out;
    const char* stop;
};

// Writes `count` bytes (up to 8) of `bytes`, the text's from `at` on (first byte lowest), at
// `out`: each "&", ">" and "<" among them as its entity, up to the first mark or NUL. Byte
// `place` is a candidate for a stop when `flags` sets bit `place << shift` or one of the
// `(1 << shift) - 1` bits above it. Each word is written whole where it belongs, as if it held
// no stop; at each stop the entity is written over it and the rest of the word again after the
// entity, so that every write ends at most eight bytes past the end of what is written.
template <int shift>
[[gnu::always_inline]] inline written_word write_word(word bytes, int count, word flags, const char* at, char* out) {
    store(out, bytes);
    char* base = out;  // byte `place`, from after the last stop on, belongs at `base + place`
    for (; flags != 0; flags &= flags - 1) {
        const int place = __builtin_ctzll(flags) >> shift;
        const auto byte = static_cast<unsigned char>(bytes >> (8 * place));
        if (!table.stops[byte]) continue;
        if (byte == 0 || byte == static_cast<unsigned char>(color_code_mark)) return {base + place, at + place};
        store(base + place, table.entity[byte]);
        base += table.growth[byte];
        if (place < 7) store(base + place + 1, bytes >> (8 * (place + 1)));
    }
    return {base + count, nullptr};
}

}  // namespace

int32_t unchanged_prefix(const char* text, int32_t length) {
    return int32_t(next_stop(text, text, text + (length > 0 ? length : 0)) - text);
}

int64_t escaped_visible_length(const char* text, int32_t length) {
    const char* end = text + (length > 0 ? length : 0);
    int64_t escaped = 0;
    for (const char* at = text;;) {
        const char* stop = next_stop(text, at, end);
        escaped += stop - at;
        if (stop == end || *stop == '\0') return escaped;
        if (*stop == color_code_mark) {
            at = after_span(text, stop, end);
            if (!at) return escaped;
            continue;
        }
        escaped += 1 + table.growth[static_cast<unsigned char>(*stop)];
        at = stop + 1;
    }
}

// One pass gives what three passes in turn ("&", then ">", then "<") give: no entity holds a
// ">" or a "<", and the "&" of an entity is never looked at again. The text goes sixteen bytes
// at a time where the CPU compares that many at once, else eight, and its last few as the end
// of a word when it is long enough.
char* write_escaped_visible(const char* text, int32_t length, char* out) {
    const char* end = text + (length > 0 ? length : 0);
    for (const char* at = text;;) {
        written_word written{out, nullptr};
#if defined(__SSE2__)
        while (!written.stop && end - at >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i stops =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))),
                             _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')),
                                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8(color_code_mark))),
                                          _mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
            const auto flags = static_cast<unsigned>(_mm_movemask_epi8(stops));
            if (flags == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(written.out), bytes);
                written.out += 16;
            } else {
                written = write_word<0>(load(at), 8, flags & 0xFFu, at, written.out);
                if (!written.stop) written = write_word<0>(load(at + 8), 8, flags >> 8, at + 8, written.out);
            }
            at += 16;
        }
#endif
        while (!written.stop && end - at >= 8) {
            const word bytes = load(at);
            written = write_word<3>(bytes, 8, stop_candidates(bytes), at, written.out);
            at += 8;
        }
        if (!written.stop) {
            if (at == end) return written.out;
            const int count = int(end - at);
            word bytes = 0;
            if (end - text >= 8) {
                bytes = load(end - 8) >> (8 * (8 - count));
            } else {
                std::memcpy(&bytes, at, std::size_t(count));
            }
            const word flags = stop_candidates(bytes) & ((word(1) << (8 * count)) - 1);  // not the zeros after
            written = write_word<3>(bytes, count, flags, at, written.out);
            if (!written.stop) return written.out;
        }
        // A mark or a NUL stopped the writing (`at` is past it, and is found again below).
        if (*written.stop == '\0') return written.out;  // a NUL ends the text
        out = written.out;
        at = after_span(text, written.stop, end);
        if (!at) return out;
    }
}

}  // namespace vantory
