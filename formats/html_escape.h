#pragma once
// The HTML format's escaping: "&", ">" and "<" become "&amp;", "&gt;" and "&lt;"; every other
// byte (quotes, control bytes, bytes above 0x7F, entities already there) passes unchanged.
// Linear in the text's length.
#include <cstdint>

#include "kit/string_buffer.h"

namespace vantory {

// Answers the byte length of the first `length` bytes of `text` once escaped.
int64_t escaped_length(const char* text, int32_t length);

// Appends the first `length` bytes of `text`, escaped, to `out`. Answers false when memory ran
// out (`out` may then hold part of them).
bool append_escaped(const char* text, int32_t length, growable_string& out);

}  // namespace vantory
