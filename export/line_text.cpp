#include "export/line_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "export/byte_scan.h"

namespace vantory {

namespace {

// The first mark or NUL in [text, end), or `end`. A line of a few dozen bytes is looked at
// sixteen bytes at a time where the CPU compares that many at once (the last few as the end
// of a block that overlaps those before); on longer texts the C library's search for each
// byte is quicker than that, and its calls cost less than the walk.
const char* first_mark_or_nul(const char* text, const char* end) {
#if defined(__SSE2__)
    if (end - text >= 16 && end - text <= 64) {
        for (const char* at = text;; at += 16) {
            const bool last = end - at <= 16;
            if (last) at = end - 16;
            const unsigned found = byte_scan::value_or_nul_bits(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), color_code_mark);
            if (found != 0) return at + __builtin_ctz(found);
            if (last) return end;
        }
    }
#endif
    const void* nul = std::memchr(text, 0, std::size_t(end - text));
    if (nul) end = static_cast<const char*>(nul);
    const void* mark = std::memchr(text, color_code_mark, std::size_t(end - text));
    return mark ? static_cast<const char*>(mark) : end;
}

}  // namespace

text_bytes visible_bytes(const char* text, int32_t length, growable_string& scratch) {
    if (length < 0) length = bounded_length(text, length);
    const char* end = text + length;
    // The usual line holds neither a mark nor a NUL: nothing to take out, nothing to copy.
    const char* first = first_mark_or_nul(text, end);
    if (first == end) return {text, length};
    if (*first == '\0') return {text, int32_t(first - text)};  // no mark before the text ends
    if (const void* nul = std::memchr(first, 0, std::size_t(end - first))) end = static_cast<const char*>(nul);

    scratch.clear();
    for (const char* run = text;;) {
        const auto* mark = static_cast<const char*>(std::memchr(run, color_code_mark, std::size_t(end - run)));
        if (!scratch.append_bytes(run, int32_t((mark ? mark : end) - run))) return {nullptr, 0};
        if (!mark) break;
        const void* close = std::memchr(mark + 1, color_code_mark, std::size_t(end - mark - 1));
        if (!close) break;  // an unclosed span runs to the end of the text
        run = static_cast<const char*>(close) + 1;
    }
    return {scratch.get_text(), scratch.get_length()};
}

void strip_color_codes(const char* text, string_buffer& out) {
    growable_string scratch;  // `text` may be `out`'s own storage: the copy is made apart
    const text_bytes visible = visible_bytes(text, -1, scratch);
    if (!visible.text) return;
    if (visible.text == out.get_text() && visible.length == out.get_length()) return;  // already so
    out.set(visible.text, visible.length);
}

int32_t visible_width(const char* text) { return measure_line(text, bounded_length(text, -1)).width; }

line_measure measure_line(const char* text, int32_t text_length) {
    // One walk: each character counts one, less its bytes when it is a mark or inside a span
    // (so a mark and an ASCII byte inside count nothing). Outside spans, runs of ASCII
    // without a mark are counted sixteen or eight bytes at a time (the last few as the end of
    // a word); only the rest meets the decoder.
    using namespace byte_scan;
    const std::size_t length = text_length > 0 ? std::size_t(text_length) : 0;
    // Flags each byte above 0x7F and each mark of a word (and perhaps a 0x02 after a mark).
    const auto not_plain = [](word bytes) { return (((bytes ^ repeated(color_code_mark)) - ones) | bytes) & high_bits; };
    int32_t width = 0;
    bool inside = false;
    bool has_mark = false;
    std::size_t at = 0;
    while (at < length) {
        if (!inside) {
#if defined(__SSE2__)
            const __m128i marks = _mm_set1_epi8(color_code_mark);
            while (length - at >= 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
                if (_mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, marks))) != 0) break;
                width += 16;
                at += 16;
            }
#endif
            while (length - at >= sizeof(word) && not_plain(load(text + at)) == 0) {
                width += int32_t(sizeof(word));
                at += sizeof(word);
            }
            const std::size_t left = length - at;
            if (left == 0) break;
            if (left < sizeof(word) && length >= sizeof(word) &&
                without_first(not_plain(load(text + length - sizeof(word))), int(sizeof(word) - left)) == 0) {
                width += int32_t(left);
                at = length;
                break;
            }
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (byte == color_code_mark) {
                inside = !inside;
                has_mark = true;
            } else if (!inside) {
                ++width;
            }
            ++at;
            continue;
        }
        const int32_t sequence = decode_utf8_sequence(text + at).length;
        if (sequence == 0) break;
        width += inside ? 1 - sequence : 1;
        at += std::size_t(sequence);
    }
    // Past an undecodable sequence the width stops, but a mark there is still the line's.
    if (!has_mark && at < length) has_mark = std::memchr(text + at, color_code_mark, length - at) != nullptr;
    return {width, has_mark};
}

bool copy_seeing_plain_text(char* to, const char* from, std::size_t length) {
    // A line of a few dozen bytes is looked at while it is copied, sixteen bytes at a time (the
    // last few as the end of a block that overlaps those before, written again the same), or a
    // word at a time; a longer one is copied in bulk and measured by walking.
    using namespace byte_scan;
#if defined(__SSE2__)
    if (length >= 16 && length <= 64) {
        const __m128i marks = _mm_set1_epi8(color_code_mark);
        __m128i seen = _mm_setzero_si128();
        for (std::size_t at = 0;; at += 16) {
            const bool last = length - at <= 16;
            if (last) at = length - 16;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), bytes);
            seen = _mm_or_si128(seen, _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, marks)));
            if (last) return _mm_movemask_epi8(seen) == 0;
        }
    }
#endif
    if (length > 64 || length == 0) {
        if (length > 0) std::memcpy(to, from, length);
        return length == 0;
    }
    // Flags each byte above 0x7F and each mark of a word (and perhaps a 0x02 after a mark).
    const auto not_plain = [](word bytes) { return (((bytes ^ repeated(color_code_mark)) - ones) | bytes) & high_bits; };
    if (length < sizeof(word)) {
        bool plain = true;
        for (std::size_t at = 0; at < length; ++at) {
            const auto byte = static_cast<unsigned char>(from[at]);
            to[at] = char(byte);
            plain = plain && byte < 0x80 && byte != color_code_mark;
        }
        return plain;
    }
    word seen = 0;
    for (std::size_t at = 0;; at += sizeof(word)) {
        const bool last = length - at <= sizeof(word);
        if (last) at = length - sizeof(word);
        const word bytes = load(from + at);
        store(to + at, bytes);
        seen |= not_plain(bytes);
        if (last) return seen == 0;
    }
}

}  // namespace vantory
