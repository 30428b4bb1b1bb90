#pragma once
// Text rules shared by the run and the formats: colour-code spans and visible width.
//
// A colour-code span begins with a byte 0x03 and ends with the next 0x03 (or the end of the
// text); its bytes are not visible text.
#include <cstdint>

#include "kit/string_buffer.h"
#include "kit/utf8.h"

namespace vantory {

constexpr char color_code_mark = '\x03';

// Empties `out`, then appends every byte of the NUL-terminated `text` outside colour-code
// spans, in order. Does not decode UTF-8. `text` may be `out`'s own text.
void strip_color_codes(const char* text, string_buffer& out);

// Answers the characters of `text` before its end or first undecodable sequence, less the
// bytes of the colour-code spans among them (so multi-byte characters inside spans can make
// it negative).
int32_t visible_width(const char* text);

}  // namespace vantory
