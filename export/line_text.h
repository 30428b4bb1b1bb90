#pragma once
// Text rules shared by the run and the formats: colour-code spans and visible width.
//
// A colour-code span begins with a byte 0x03 and ends with the next 0x03 (or the end of the
// text); its bytes are not visible text.
#include <cstdint>

#include "vantory/kit/string_buffer.h"
#include "vantory/kit/utf8.h"

namespace vantory {

constexpr char color_code_mark = '\x03';

// Empties `out`, then appends every byte of the NUL-terminated `text` outside colour-code
// spans, in order. Does not decode UTF-8. `text` may be `out`'s own text. When memory runs
// out, `out` is left as it was.
void strip_color_codes(const char* text, string_buffer& out);

struct text_bytes {
    const char* text;  // null when memory ran out
    int32_t length;
};

// Answers the bytes of `text` (its first `length` bytes, up to its first NUL; -1: all of it)
// outside colour-code spans, the bytes `strip_color_codes` keeps: `text` itself when it holds
// no span, else a copy made in `scratch`. Valid while neither changes. Lets a caller leave its
// line untouched when memory runs out.
text_bytes visible_bytes(const char* text, int32_t length, growable_string& scratch);

// Answers the characters of `text` before its end or first undecodable sequence, less the
// bytes of the colour-code spans among them (so multi-byte characters inside spans can make
// it negative).
int32_t visible_width(const char* text);

struct line_measure {
    int32_t width;        // as `visible_width` answers it
    bool has_color_code;  // whether any of the bytes holds a mark, before or after where the width stops
};

// Measures the `length` bytes of `text` (`text[length]` readable and 0) in one walk: the width
// of `visible_width` and whether the text holds a colour-code mark.
line_measure measure_line(const char* text, int32_t length);

// Copies the `length` bytes at `from` to `to` (apart from them) and answers true when it saw
// that every one is below 0x80 and none is a colour-code mark: the text's width is then its
// length, and it holds no mark. False says nothing: the text is to be measured.
bool copy_seeing_plain_text(char* to, const char* from, std::size_t length);

}  // namespace vantory
