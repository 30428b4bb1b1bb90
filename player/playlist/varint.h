#pragma once
// Lengths and numbers in as few bytes as they need: seven bits a byte, low bits first, the top
// bit set on every byte but the last. Below 128 a number takes one byte.
#include <cstddef>
#include <cstdint>

namespace vantory::player {

constexpr std::size_t varint_size(uint64_t number) {
    std::size_t size = 1;
    for (; number >= 0x80; number >>= 7) ++size;
    return size;
}

// Writes `number` at `out` and answers the byte after it.
inline char* write_varint(char* out, uint64_t number) {
    for (; number >= 0x80; number >>= 7) *out++ = char(uint8_t(number) | 0x80);
    *out++ = char(number);
    return out;
}

// Reads the number at `in` (what write_varint() wrote) and moves `in` past it.
inline uint64_t read_varint(const char*& in) {
    if (uint8_t(*in) < 0x80) return uint8_t(*in++);  // the usual length: one byte
    uint64_t number = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = uint8_t(*in++);
        number |= uint64_t(byte & 0x7F) << shift;
        if (byte < 0x80) return number;
    }
}

}  // namespace vantory::player
