#pragma once
// Locale-independent number texts, the same bytes on every platform.
#include <cstdint>

namespace vantory {

// Writes `value` in decimal (a leading "-" only when negative) into `out` (room for 21 bytes
// and a NUL) and answers the byte count.
int write_decimal(int64_t value, char* out);

// Writes `value` rounded to two significant digits in its shortest general form into `out`
// (room for 31 bytes and a NUL) and answers the byte count. An exact tie is rounded away from
// zero ("21" for 20.5, "0.13" for 0.125); anything else to the nearer value. No trailing
// decimal point; plain notation from 10^-4 up to below 10^30 ("12", "7.3", "0.5", "60",
// "120"), exponent notation outside it ("1e-05", "1.2e+30"). A value that is not a finite
// number is written as "0".
int write_two_significant_digits(double value, char* out);

}  // namespace vantory
