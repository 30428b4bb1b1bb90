#pragma once
// The bytes of a formatted line that lie outside its colour-code spans, gathered in a way that
// reports memory failure, so that a format can leave its line untouched when memory runs out.
#include <cstdint>

#include "kit/string_buffer.h"

namespace vantory {

struct text_bytes {
    const char* text;  // null when memory ran out
    int32_t length;
};

// Answers the bytes of `text` (its first `length` bytes, up to its first NUL) outside
// colour-code spans, the same bytes `strip_color_codes` keeps: `text` itself when it holds no
// span, else a copy made in `scratch`. Valid while neither changes.
text_bytes visible_bytes(const char* text, int32_t length, growable_string& scratch);

}  // namespace vantory
