/*
 * Reads and writes length-prefixed configuration records. The reader moves a position and a
 * remaining count forward together, and the writer emits the same layout.
 */
#include "host/interfaces/configuration_records.h"

#include <cstring>

namespace vantory {

namespace {

uint32_t read_little_endian_32(const uint8_t* bytes) {
    // Built byte by byte, so neither alignment nor the machine's byte order matters: 34 12 00 00
    // gives 0x1234.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

configuration_reader::configuration_reader(const void* data, uint32_t size)
    : position_(static_cast<const uint8_t*>(data)), remaining_(data ? size : 0) {}

bool configuration_reader::next(configuration_record& record) {
    // Every length is compared with what remains before anything is added to a position, so
    // a length near 2^32 ends the walk instead of wrapping around.
    constexpr uint32_t field = 4;
    if (remaining_ <= field) return false;
    const uint32_t name_length = read_little_endian_32(position_);
    uint32_t left = remaining_ - field;
    // With 12 bytes remaining, left is 8; a name length of 5 leaves 3, too few for the data size
    // field.
    if (name_length > left || left - name_length < field) {
        // Zero makes every later call fail at the first test.
        remaining_ = 0;
        return false;
    }
    const uint8_t* name = position_ + field;
    left -= name_length;
    const uint32_t data_size = read_little_endian_32(name + name_length);
    left -= field;
    if (data_size > left) {
        remaining_ = 0;
        return false;
    }
    // The record points into the caller's blob, which must outlive its use.
    record = {reinterpret_cast<const char*>(name), name_length, name + name_length + field, data_size};
    position_ = record.data + data_size;
    remaining_ = left - data_size;
    return true;
}

void write_configuration_record(config_writer& out, const char* name, const void* data, uint32_t data_size) {
    // The name must be NUL-terminated here, though its terminator is not written.
    const auto name_length = uint32_t(std::strlen(name));
    const auto write_32 = [&out](uint32_t value) {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        out.write(bytes, 4);
    };
    write_32(name_length);
    out.write(name, name_length);
    write_32(data_size);
    out.write(data, data_size);
}

}  // namespace vantory
