// Integer functions. Results saturate at the 64-bit limits: a playlist line is better off
// with the largest number than with one whose sign flipped.
#include <limits>

#include "player/title_format/functions.h"

namespace vantory::player {
namespace {

constexpr int64_t largest = std::numeric_limits<int64_t>::max();
constexpr int64_t smallest = std::numeric_limits<int64_t>::min();

int64_t saturated_add(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    // Addition overflows only when both signs agree, so b alone tells which limit was passed.
    return b > 0 ? largest : smallest;
}

int64_t saturated_sub(int64_t a, int64_t b) {
    int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    // Subtraction overflows only when the signs differ: taking away a negative b passes the top, a
    // positive one the bottom.
    return b < 0 ? largest : smallest;
}

int64_t saturated_mul(int64_t a, int64_t b) {
    int64_t product = 0;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    // A zero operand cannot overflow, so equal signs mean a product too large and unequal ones too
    // small.
    return (a < 0) == (b < 0) ? largest : smallest;
}

int64_t divide(int64_t a, int64_t b) {
    // A zero divisor leaves the left value as it is: $div(7,0) gives 7.
    if (b == 0) return a;
    // The true quotient is one above the largest value, and computing it would be undefined. Other
    // quotients truncate toward zero, so -7 by 2 is -3.
    if (a == smallest && b == -1) return largest;
    return a / b;
}

int64_t modulo(int64_t a, int64_t b) {
    if (b == 0) return a;
    // The remainder by -1 is 0 for every a, but computing it for the smallest value would be
    // undefined.
    if (b == -1) return 0;
    return a % b;
}

int64_t minimum(int64_t a, int64_t b) { return b < a ? b : a; }
int64_t maximum(int64_t a, int64_t b) { return b > a ? b : a; }

// Folds the arguments from the left with `combine`; true when any argument is.
bool fold(evaluation& run, call_arguments arguments, int64_t (*combine)(int64_t, int64_t)) {
    bool any_true = false;
    bool truth = false;
    int64_t value = run.run_number(arguments[0], truth);
    any_true = truth;
    for (uint32_t i = 1; i < arguments.count; ++i) {
        // With saturated_sub, 10, 3 and 2 go to 7 and then 5. Arguments still run once any_true is
        // set, since their values count.
        value = combine(value, run.run_number(arguments[i], truth));
        any_true = any_true || truth;
    }
    run.append_number(value);
    return any_true;
}

}  // namespace

// The width includes the sign, and a number already that wide keeps all its digits. Truth comes
// from the first argument alone.
bool function_num(evaluation& run, call_arguments arguments) {
    bool truth = false;
    const int64_t value = run.run_number(arguments[0], truth);
    const int64_t width = run.run_number(arguments[1]);
    const std::size_t start = run.mark();
    run.append_number(value);
    const std::size_t digits_start = start + (value < 0 ? 1 : 0);
    const int64_t length = int64_t(run.mark() - start);
    if (width > length) {
        const std::size_t digits_end = run.mark();
        // For -42 and width 5, two zeros go on the end as -4200 and are then rotated in behind the
        // sign, giving -0042.
        run.append("0", width - length);
        run.move_tail_to(digits_start, digits_end);
    }
    return truth;
}

bool function_add(evaluation& run, call_arguments arguments) { return fold(run, arguments, saturated_add); }
bool function_sub(evaluation& run, call_arguments arguments) { return fold(run, arguments, saturated_sub); }
bool function_mul(evaluation& run, call_arguments arguments) { return fold(run, arguments, saturated_mul); }
bool function_div(evaluation& run, call_arguments arguments) { return fold(run, arguments, divide); }
bool function_mod(evaluation& run, call_arguments arguments) { return fold(run, arguments, modulo); }
bool function_min(evaluation& run, call_arguments arguments) { return fold(run, arguments, minimum); }
bool function_max(evaluation& run, call_arguments arguments) { return fold(run, arguments, maximum); }

}  // namespace vantory::player
