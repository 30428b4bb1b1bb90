#include "kit/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vantory {

int write_decimal(int64_t value, char* out) {
    char reversed[24];
    int count = 0;
    // Work on the magnitude as unsigned so that the most negative value has one too.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    do {
        reversed[count++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    int length = 0;
    if (value < 0) out[length++] = '-';
    while (count > 0) out[length++] = reversed[--count];
    out[length] = '\0';
    return length;
}

int write_two_significant_digits(double value, char* out) {
    int length = 0;
    if (!std::isfinite(value) || value == 0.0) {
        out[length++] = '0';
        out[length] = '\0';
        return length;
    }
    if (value < 0) {
        out[length++] = '-';
        value = -value;
    }
    // Every decimal digit of the value, independent of the locale: "d.ddd...e+x". A double has
    // at most 767 significant digits, so none of these is rounded. Rounding by hand then sends
    // an exact tie away from zero (20.5 gives 21, 0.125 gives 0.13), as the host's runtime
    // does; rounding in `to_chars` would send it to the even digit.
    char exact[800];
    const auto result = std::to_chars(exact, exact + sizeof exact - 1, value, std::chars_format::scientific, 767);
    *result.ptr = '\0';
    int first = exact[0] - '0';
    int second = exact[2] - '0';
    int exponent = std::atoi(std::strchr(exact, 'e') + 1);
    if (exact[3] >= '5' && ++second == 10) {
        second = 0;
        if (++first == 10) {
            first = 1;
            ++exponent;
        }
    }

    if (exponent < -4 || exponent >= 30) {
        out[length++] = char('0' + first);
        if (second != 0) {
            out[length++] = '.';
            out[length++] = char('0' + second);
        }
        out[length++] = 'e';
        out[length++] = exponent < 0 ? '-' : '+';
        char digits[8];
        const int count = write_decimal(exponent < 0 ? -exponent : exponent, digits);
        if (count < 2) out[length++] = '0';
        std::memcpy(out + length, digits, size_t(count));
        length += count;
    } else if (exponent < 0) {
        out[length++] = '0';
        out[length++] = '.';
        for (int zeros = -exponent - 1; zeros > 0; --zeros) out[length++] = '0';
        out[length++] = char('0' + first);
        if (second != 0) out[length++] = char('0' + second);
    } else {
        out[length++] = char('0' + first);
        if (exponent == 0) {
            if (second != 0) {
                out[length++] = '.';
                out[length++] = char('0' + second);
            }
        } else {
            out[length++] = char('0' + second);
            for (int zeros = exponent - 1; zeros > 0; --zeros) out[length++] = '0';
        }
    }
    out[length] = '\0';
    return length;
}

}  // namespace vantory
