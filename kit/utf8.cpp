#include "kit/utf8.h"

namespace vantory {

utf8_sequence decode_utf8_sequence(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned lead = bytes[0];
    if (lead < 0x80) return {lead == 0 ? 0 : 1, lead};

    int length;
    uint32_t value;
    if (lead < 0xC0) return {0, 0};
    if (lead < 0xE0) {
        if (lead < 0xC2) return {0, 0};  // 0xC0 and 0xC1 only ever start overlong forms
        length = 2;
        value = lead & 0x1Fu;
    } else if (lead < 0xF0) {
        length = 3;
        value = lead & 0x0Fu;
    } else if (lead < 0xF8) {
        length = 4;
        value = lead & 0x07u;
    } else if (lead < 0xFC) {
        length = 5;
        value = lead & 0x03u;
    } else if (lead < 0xFE) {
        length = 6;
        value = lead & 0x01u;
    } else {
        return {0, 0};
    }

    const uint32_t lead_bits = value;
    for (int i = 1; i < length; ++i) {
        const unsigned next = bytes[i];
        if ((next & 0xC0u) != 0x80u) return {0, 0};  // a NUL fails here too, ending the walk
        const uint32_t bits = next & 0x3Fu;
        // An all-zero lead and second byte with too few bits in the third is refused as
        // overlong; the check looks at the third byte only, as the host's decoder does.
        if (i == 2 && lead_bits == 0 && (value & 0x3Fu) == 0 && (bits >> (7 - length)) == 0) {
            return {0, 0};
        }
        value = (value << 6) | bits;
    }
    return {length, value};
}

int32_t count_utf8_chars(const char* text) {
    int32_t count = 0;
    for (;;) {
        const utf8_sequence sequence = decode_utf8_sequence(text);
        if (sequence.length == 0 || sequence.value == 0) return count;
        ++count;
        text += sequence.length;
    }
}

int encode_utf8(uint32_t value, char* out) {
    value &= 0x7FFFFFFFu;
    if (value < 0x80u) {
        out[0] = char(value);
        return 1;
    }
    int length;
    unsigned lead_mark;
    if (value < 0x800u) {
        length = 2;
        lead_mark = 0xC0;
    } else if (value < 0x10000u) {
        length = 3;
        lead_mark = 0xE0;
    } else if (value < 0x200000u) {
        length = 4;
        lead_mark = 0xF0;
    } else if (value < 0x4000000u) {
        length = 5;
        lead_mark = 0xF8;
    } else {
        length = 6;
        lead_mark = 0xFC;
    }
    for (int i = length - 1; i > 0; --i) {
        out[i] = char(0x80u | (value & 0x3Fu));
        value >>= 6;
    }
    out[0] = char(lead_mark | value);
    return length;
}

}  // namespace vantory
