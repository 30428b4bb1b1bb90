#pragma once
// Escaping for XML and HTML text and attribute values, shared by the XSPF playlist and the
// HTML5 page: "&", "<", ">", '"' and "'" become entities; every other byte passes (the fields
// are already plain text, see extras/entry_fields.h).
#include <cstdint>

#include "kit/string_buffer.h"

namespace vantory::extras {

// Appends the first `length` bytes of `text`, escaped, to `out`.
void append_markup_escaped(const char* text, int32_t length, string_buffer& out);

}  // namespace vantory::extras
