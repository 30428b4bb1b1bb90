#pragma once
// Class ids: 16-byte GUIDs in the standard in-memory layout (a 32-bit, two 16-bit and eight
// single-byte fields, little-endian on every host we run on). Hosts compare them byte for byte.
#include <cstdint>

namespace vantory {

struct class_id {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};
static_assert(sizeof(class_id) == 16, "a class id is exactly 16 bytes");

// True when both ids hold the same 16 bytes.
bool same_class(const class_id& a, const class_id& b);

}  // namespace vantory
