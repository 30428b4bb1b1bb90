#pragma once
// The lookup of an output format by its position in the host's registry.
#include <cstdint>

#include "export/output_format.h"

namespace vantory {

// Answers the n-th registered output format as a new reference (the caller releases it), or
// null when the host knows n or fewer (or n is negative). Releases every format it passes over.
output_format* find_output_format(int32_t n);

}  // namespace vantory
