#include "fuzz/fuzz_text.h"

#include <cstring>

namespace vantory::fuzz {

std::string text_before_nul(const uint8_t* data, std::size_t size) {
    const void* nul = size ? std::memchr(data, 0, size) : nullptr;
    const std::size_t length = nul ? std::size_t(static_cast<const uint8_t*>(nul) - data) : size;
    return std::string(reinterpret_cast<const char*>(data), length);
}

namespace {

// One sequence of the host's UTF-8: 1 to 6 bytes, values of up to 31 bits; `length` is 0 when
// the bytes at that place do not decode.
struct reference_sequence {
    std::size_t length;
    uint32_t value;
};

// Reads the sequence at `at` by counting the lead byte's high one bits. Refused: a lone
// continuation byte, 0xFE and 0xFF, 0xC0 and 0xC1, a byte after the lead that is not 10xxxxxx
// (the end of `text` included), and a form of 3 bytes or more whose lead and second byte
// carry no value bit and whose third byte's value bits, shifted right by 7 - length, are 0.
reference_sequence decode_reference(const std::string& text, std::size_t at) {
    const uint32_t lead = static_cast<unsigned char>(text[at]);
    std::size_t ones = 0;
    while (ones < 8 && (lead & (0x80u >> ones)) != 0) ++ones;
    if (ones == 0) return {1, lead};
    if (ones == 1 || ones > 6) return {0, 0};
    const std::size_t length = ones;
    if (length == 2 && (lead & 0x1Eu) == 0) return {0, 0};
    if (text.size() - at < length) return {0, 0};
    uint32_t value = lead & ((1u << (7 - length)) - 1);
    for (std::size_t index = 1; index < length; ++index) {
        const uint32_t byte = static_cast<unsigned char>(text[at + index]);
        if (byte >> 6 != 2) return {0, 0};
        value = value << 6 | (byte & 0x3Fu);
    }
    if (length >= 3) {
        const uint32_t leading_bits = value >> (6 * (length - 2));  // the lead's and the second byte's
        const uint32_t third_bits = (value >> (6 * (length - 3))) & 0x3Fu;
        if (leading_bits == 0 && third_bits >> (7 - length) == 0) return {0, 0};
    }
    return {length, value};
}

// The byte count of the shortest form of `value`: 7 bits fit in one byte, and a form of n
// bytes from 2 up carries 5n + 1 bits.
std::size_t shortest_length(uint32_t value) {
    std::size_t bits = 0;
    while (bits < 32 && (value >> bits) != 0) ++bits;
    if (bits <= 7) return 1;
    std::size_t length = 2;
    while (5 * length + 1 < bits) ++length;
    return length;
}

}  // namespace

std::vector<uint32_t> decoded_values(const std::string& text, std::size_t* decoded_bytes) {
    std::vector<uint32_t> values;
    std::size_t at = 0;
    while (at < text.size()) {
        const reference_sequence sequence = decode_reference(text, at);
        if (sequence.length == 0 || sequence.value == 0) break;
        values.push_back(sequence.value);
        at += sequence.length;
    }
    if (decoded_bytes) *decoded_bytes = at;
    return values;
}

bool is_shortest_form_throughout(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const reference_sequence sequence = decode_reference(text, at);
        if (sequence.length == 0 || sequence.value == 0) return false;
        if (shortest_length(sequence.value) != sequence.length) return false;
        at += sequence.length;
    }
    return true;
}

std::string without_color_codes(const std::string& text) {
    std::string kept;
    bool inside = false;
    for (const char c : text) {
        if (c == '\x03') {
            inside = !inside;
        } else if (!inside) {
            kept.push_back(c);
        }
    }
    return kept;
}

bool spans_hold_non_ascii(const std::string& text) {
    bool inside = false;
    for (const char c : text) {
        if (c == '\x03') inside = !inside;
        else if (inside && static_cast<unsigned char>(c) > 0x7F) return true;
    }
    return false;
}

std::string without_trailing_spaces(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace vantory::fuzz
