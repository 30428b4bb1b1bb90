#pragma once
// Locale-independent number texts, the same bytes on every platform.
#include <cstdint>

namespace vantory {

// Writes `value` in decimal (a leading "-" only when negative) into `out` (room for 21 bytes
// and a NUL) and answers the byte count.
int write_decimal(int64_t value, char* out);

// Writes `value` rounded to two significant digits in its shortest general form into `out`
// (room for 31 bytes and a NUL) and answers the byte count: no trailing decimal point, plain
// notation from 10^-4 up ("12", "7.3", "0.5", "60", "120"), exponent notation below it
// ("1e-05"). A value that is not a finite number is written as "0".
int write_two_significant_digits(double value, char* out);

}  // namespace vantory
