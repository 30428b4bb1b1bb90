#pragma once
// Text helpers for the fuzz targets' properties, written apart from the code under test so
// that a property never just restates it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantory::fuzz {

// The fuzzer's bytes up to the first NUL, as the NUL-terminated text the host would hand over.
std::string text_before_nul(const uint8_t* data, std::size_t size);

// The decoded values of `text` from its start, one per sequence, up to its end or its first
// sequence that does not decode (or decodes to 0). `decoded_bytes` receives the bytes covered.
std::vector<uint32_t> decoded_values(const std::string& text, std::size_t* decoded_bytes = nullptr);

// Whether every sequence of `text`, to its very end, decodes and is in its shortest form.
bool is_shortest_form_throughout(const std::string& text);

// `text` without its colour-code spans: a span runs from a byte 0x03 through the next 0x03, or
// to the end of the text.
std::string without_color_codes(const std::string& text);

// Whether any byte inside a colour-code span of `text` (the marks excluded) is above 0x7F.
bool spans_hold_non_ascii(const std::string& text);

// `text` with its trailing spaces (0x20 only) removed.
std::string without_trailing_spaces(std::string text);

}  // namespace vantory::fuzz
