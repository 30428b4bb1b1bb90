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
    // Correctly rounded digits, independent of the locale: "d.de±x".
    char scientific[32];
    const auto result = std::to_chars(scientific, scientific + sizeof scientific - 1, value,
                                      std::chars_format::scientific, 1);
    *result.ptr = '\0';
    const char first = scientific[0];
    const char second = scientific[2];
    const int exponent = std::atoi(scientific + 4);

    if (exponent < -4) {
        out[length++] = first;
        if (second != '0') {
            out[length++] = '.';
            out[length++] = second;
        }
        out[length++] = 'e';
        out[length++] = '-';
        char digits[8];
        const int count = write_decimal(-exponent, digits);
        if (count < 2) out[length++] = '0';
        std::memcpy(out + length, digits, size_t(count));
        length += count;
    } else if (exponent < 0) {
        out[length++] = '0';
        out[length++] = '.';
        for (int zeros = -exponent - 1; zeros > 0; --zeros) out[length++] = '0';
        out[length++] = first;
        if (second != '0') out[length++] = second;
    } else {
        out[length++] = first;
        if (exponent == 0) {
            if (second != '0') {
                out[length++] = '.';
                out[length++] = second;
            }
        } else {
            out[length++] = second;
            for (int zeros = exponent - 1; zeros > 0 && length < 30; --zeros) out[length++] = '0';
        }
    }
    out[length] = '\0';
    return length;
}

}  // namespace vantory
