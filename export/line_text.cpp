#include "export/line_text.h"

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
    int32_t width = count_utf8_chars(text);
    bool inside = false;
    for (const char* at = text; *at != '\0';) {
        const bool mark = *at == color_code_mark;
        if (mark) inside = !inside;
        const int32_t length = decode_utf8_sequence(at).length;
        if (length == 0) break;
        if (inside || mark) width -= length;
        at += length;
    }
    return width;
}

}  // namespace vantory
