#pragma once
// What every fuzz target shares: a property check whose failure is a finding. It prints the
// broken property and aborts, which libFuzzer records as a crash and saves the input for.
#include <cstdio>
#include <cstdlib>

namespace vantory::fuzz {

[[noreturn]] inline void property_failed(const char* property, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, property);
    std::abort();
}

}  // namespace vantory::fuzz

// Checks `property`; when it is false the run stops with a finding that names it.
#define VANTORY_FUZZ_REQUIRE(property) \
    ((property) ? void(0) : ::vantory::fuzz::property_failed(#property, __FILE__, __LINE__))
