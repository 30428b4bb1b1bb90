#include "export/line_text.h"

#include <cstdint>
#include <cstring>

namespace vantory {

void strip_color_codes(const char* text, string_buffer& out) {
    // Collect into a text of our own first: `text` may be `out`'s own storage.
    growable_string kept;
    const char* run = text;
    for (;;) {
        const char* mark = std::strchr(run, color_code_mark);
        if (!mark) {
            kept.append(run, -1);
            break;
        }
        kept.append_bytes(run, int32_t(mark - run));
        const char* close = std::strchr(mark + 1, color_code_mark);
        if (!close) break;  // an unclosed span runs to the end of the text
        run = close + 1;
    }
    out.set(kept.get_text(), kept.get_length());
}

int32_t visible_width(const char* text) {
    // One walk: each character counts one, less its bytes when it is a mark or inside a span
    // (so a mark and an ASCII byte inside count nothing). Outside spans, runs of ASCII
    // without a mark are counted eight bytes at a time; only the rest meets the decoder.
    const std::size_t length = std::strlen(text);
    int32_t width = 0;
    bool inside = false;
    for (std::size_t at = 0; at < length;) {
        uint64_t word = 0;
        if (!inside && length - at >= sizeof word) {
            std::memcpy(&word, text + at, sizeof word);
            const uint64_t marks = word ^ 0x0303030303030303u;  // a zero byte where a mark was
            const bool has_mark = ((marks - 0x0101010101010101u) & ~marks & 0x8080808080808080u) != 0;
            if ((word & 0x8080808080808080u) == 0 && !has_mark) {
                width += int32_t(sizeof word);
                at += sizeof word;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (byte == color_code_mark) {
                inside = !inside;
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
    return width;
}

}  // namespace vantory
