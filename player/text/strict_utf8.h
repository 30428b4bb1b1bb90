#pragma once
// Well-formed UTF-8 as the player reads it: shortest forms of U+0000..U+10FFFF without
// surrogates, at most 4 bytes. (The component's own decoder is more lenient, as the host's is.)
#include <cstddef>

namespace vantory::player {

// Answers the length of the well-formed sequence at `text[0]` (1 to 4), or, when there is
// none, minus the length of its maximal ill-formed part (at least one byte), as a decoder that
// puts U+FFFD for each ill-formed part counts them. `available` (at least 1) bytes may be read.
inline int strict_utf8_length(const unsigned char* text, std::size_t available) {
    const unsigned char lead = text[0];
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return -1;
    }
    for (int index = 1; index < length; ++index) {
        if (static_cast<std::size_t>(index) >= available) return -index;
        const unsigned char byte = text[index];
        const unsigned char min = index == 1 ? low : 0x80;
        const unsigned char max = index == 1 ? high : 0xBF;
        if (byte < min || byte > max) return -index;
    }
    return length;
}

}  // namespace vantory::player
