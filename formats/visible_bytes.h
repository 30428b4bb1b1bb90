#pragma once
// The bytes of a formatted line that lie outside its colour-code spans, gathered in a way that
// reports memory failure, so a format can leave its line untouched when memory runs out.
#include "kit/string_buffer.h"

namespace vantory {

// Appends to `out` every byte of the NUL-terminated `text` outside colour-code spans, in
// order (the same bytes `strip_color_codes` keeps). Answers false when memory ran out; `out`
// may then hold part of them. `text` must not be `out`'s own text.
bool append_visible_bytes(const char* text, growable_string& out);

}  // namespace vantory
