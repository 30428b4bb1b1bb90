/*
 * Compares two ids as raw memory; the 16-byte struct has no padding.
 */
#include "kit/class_id.h"

#include <cstring>

namespace vantory {

bool same_class(const class_id& a, const class_id& b) {
    return std::memcmp(&a, &b, sizeof(class_id)) == 0;
}

}  // namespace vantory
