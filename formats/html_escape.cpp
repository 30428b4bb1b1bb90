#include "formats/html_escape.h"

#include <cstddef>
#include <cstring>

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
// ">" or a "<", and the "&" of an entity is never looked at again.
//
// The text goes eight bytes at a time (its last few as the end of a word when it is long
// enough). Each word is written whole where it belongs as if it held no stop; at each stop the
// entity is written over it and the rest of the word written again after the entity. Every
// write ends at most eight bytes past the end of what is written so far, which is the room
// asked beyond the rewriting.
char* write_escaped_visible(const char* text, int32_t length, char* out) {
    const char* end = text + (length > 0 ? length : 0);
    for (const char* at = text; at != end;) {
        const std::ptrdiff_t left = end - at;
        const int count = left < 8 ? int(left) : 8;
        word bytes = 0;
        if (count == 8) {
            bytes = load(at);
        } else if (end - text >= 8) {
            bytes = load(end - 8) >> (8 * (8 - count));
        } else {
            std::memcpy(&bytes, at, std::size_t(count));
        }
        word flags = stop_candidates(bytes);
        if (count < 8) flags &= (word(1) << (8 * count)) - 1;  // none of the zeros after the text
        store(out, bytes);
        // Byte `place` of the word, from after the last stop on, belongs at `base + place`.
        char* base = out;
        bool resumed = false;
        for (; flags != 0; flags &= flags - 1) {
            const int place = first_flagged(flags);
            const auto byte = static_cast<unsigned char>(bytes >> (8 * place));
            if (!table.stops[byte]) continue;
            if (byte == static_cast<unsigned char>(color_code_mark)) {
                out = base + place;
                at = after_span(text, at + place, end);
                if (!at) return out;
                resumed = true;
                break;
            }
            if (byte == 0) return base + place;  // a NUL ends the text
            store(base + place, table.entity[byte]);
            base += table.growth[byte];
            if (place < 7) store(base + place + 1, bytes >> (8 * (place + 1)));
        }
        if (resumed) continue;
        out = base + count;
        at += count;
    }
    return out;
}

}  // namespace vantory
