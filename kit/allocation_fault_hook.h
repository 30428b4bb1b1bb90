#pragma once
// The fault hook of the growable texts, for fault-injection tests only: not installed with the
// SDK, and nothing in the product calls it.
#include <cstdint>

namespace vantory {

// The `n`-th allocation of a growable text (or of `allocate_text_storage`) from now on fails,
// once, and is counted as any failure; 0 makes none fail.
void fail_nth_allocation(int64_t n);

}  // namespace vantory
