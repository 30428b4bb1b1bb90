#include "fuzz/fuzz_text.h"

#include <cstring>

#include "kit/utf8.h"

namespace vantory::fuzz {

std::string text_before_nul(const uint8_t* data, std::size_t size) {
    const void* nul = size ? std::memchr(data, 0, size) : nullptr;
    const std::size_t length = nul ? std::size_t(static_cast<const uint8_t*>(nul) - data) : size;
    return std::string(reinterpret_cast<const char*>(data), length);
}

std::vector<uint32_t> decoded_values(const std::string& text, std::size_t* decoded_bytes) {
    std::vector<uint32_t> values;
    std::size_t at = 0;
    while (at < text.size()) {
        const utf8_sequence sequence = decode_utf8_sequence(text.c_str() + at);
        if (sequence.length == 0 || sequence.value == 0) break;
        values.push_back(sequence.value);
        at += std::size_t(sequence.length);
    }
    if (decoded_bytes) *decoded_bytes = at;
    return values;
}

bool is_shortest_form_throughout(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const utf8_sequence sequence = decode_utf8_sequence(text.c_str() + at);
        if (sequence.length == 0 || sequence.value == 0) return false;
        char shortest[6];
        if (encode_utf8(sequence.value, shortest) != sequence.length) return false;
        at += std::size_t(sequence.length);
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
