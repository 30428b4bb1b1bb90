#pragma once
// The HTML format's rewriting of a line's bytes: the bytes outside colour-code spans (see
// export/line_text.h), up to the first NUL, with "&", ">" and "<" written as "&amp;", "&gt;"
// and "&lt;"; every other byte (quotes, control bytes, bytes above 0x7F, entities already
// there) passes unchanged. Linear in the text's length.
#include <cstdint>

namespace vantory {

// Answers how many of the first `length` bytes of `text` come before the first byte that is
// not written as it is (an escaped byte, a colour-code mark, a NUL): all of them, `length`,
// when there is none.
int32_t unchanged_prefix(const char* text, int32_t length);

// Answers the byte length of the rewriting of the first `length` bytes of `text`.
int64_t escaped_visible_length(const char* text, int32_t length);

// Room that `write_escaped_visible` may write over past the end of the rewriting.
constexpr int32_t escaping_slack = 8;

// Writes the rewriting of the first `length` bytes of `text` to `out`, which has room for
// `escaped_visible_length` bytes and `escaping_slack` more; answers the end of the rewriting.
// The bytes after that end are left undefined.
char* write_escaped_visible(const char* text, int32_t length, char* out);

}  // namespace vantory
