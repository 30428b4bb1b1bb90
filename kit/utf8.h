#pragma once
// UTF-8 routines of the kit. Sequences of 1 to 6 bytes and values of up to 31 bits are
// handled, as the host's texts may carry them.
#include <cstdint>

namespace vantory {

struct utf8_sequence {
    int32_t length;  // bytes of the sequence; 0 when it cannot be decoded or at the end
    uint32_t value;  // the decoded value; 0 when it cannot be decoded or at the end
};

// Decodes the sequence at the start of the NUL-terminated `text`. Reads no byte past the
// first one that refuses the sequence, so it never runs past the terminator.
utf8_sequence decode_utf8_sequence(const char* text);

// Answers the number of characters before the end of `text` or before its first sequence that
// cannot be decoded, whichever comes first.
int32_t count_utf8_chars(const char* text);

// Writes `value` (up to 31 bits) in its shortest UTF-8 form into `out` (room for 6 bytes) and
// answers the byte count, 1 to 6.
int encode_utf8(uint32_t value, char* out);

}  // namespace vantory
