#pragma once
// The one encoding of an entry's fields, used by a playlist entry's field_list and by a compact
// playlist's entries alike: field after field in name order, each
//   its name's number, one byte, in the compact playlist's table of names (compact_fields);
//   for number 0, the name in place: its length and bytes (every name of a field_list, and a
//   name a compact playlist's full table could not number);
//   then the value's length and bytes.
// Lengths are varints (player/playlist/varint.h): below 128 bytes a length takes one byte.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "player/playlist/varint.h"

namespace vantory::player {

// The number of a name given in place.
constexpr uint8_t name_in_place = 0;

struct encoded_field {
    uint8_t number;          // the name's number, or `name_in_place`
    std::string_view name;   // the name in place; empty for a numbered name
    std::string_view value;
    std::size_t size;        // the bytes the whole field takes
};

// Reads the field that starts at `at`.
inline encoded_field read_field(const char* at) {
    const char* const start = at;
    encoded_field field{uint8_t(*at++), {}, {}, 0};
    if (field.number == name_in_place) {
        const auto name_length = std::size_t(read_varint(at));
        field.name = std::string_view(at, name_length);
        at += name_length;
    }
    const auto value_length = std::size_t(read_varint(at));
    field.value = std::string_view(at, value_length);
    field.size = std::size_t(at + value_length - start);
    return field;
}

// The bytes of a field whose name is numbered, and of one whose name is in place.
constexpr std::size_t numbered_field_size(std::string_view value) {
    return 1 + varint_size(value.size()) + value.size();
}
constexpr std::size_t field_size_in_place(std::string_view name, std::string_view value) {
    return numbered_field_size(value) + varint_size(name.size()) + name.size();
}

// Writes `text` with its length at `at` and answers the byte after it.
inline char* write_with_length(char* at, std::string_view text) {
    at = write_varint(at, text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// Writes a field at `at` and answers the byte after it; `name` is written only for
// `name_in_place`.
inline char* write_field(char* at, uint8_t number, std::string_view name, std::string_view value) {
    *at++ = char(number);
    if (number == name_in_place) at = write_with_length(at, name);
    return write_with_length(at, value);
}

}  // namespace vantory::player
