/*
 * Ties function names to their bodies and argument rules in one constant array. A name is resolved
 * to an index by find_function, the call's count is tested by accepts_argument_count and a refusal
 * worded by describe_argument_counts; function_at turns the index back into the entry to run. An
 * index is a position in the array, so it means something only for this order of entries.
 */
#include <limits>

#include "player/title_format/functions.h"

namespace vantory::player {
namespace {

constexpr uint32_t any = std::numeric_limits<uint32_t>::max();

// A step of 2 from 3 lets replace take 3, 5, 7 and so on, and rgb takes 0 or 3. The minimum also
// protects the bodies: the number functions read arguments[0] unchecked, so it cannot be lowered
// alone.
constexpr function_entry functions[] = {
    {"if", 2, 3, 1, function_if},
    {"if2", 2, 2, 1, function_if2},
    {"if3", 2, any, 1, function_if3},
    {"ifequal", 4, 4, 1, function_ifequal},
    {"ifgreater", 4, 4, 1, function_ifgreater},
    {"iflonger", 4, 4, 1, function_iflonger},
    {"and", 1, any, 1, function_and},
    {"or", 1, any, 1, function_or},
    {"not", 1, 1, 1, function_not},
    {"strcmp", 2, 2, 1, function_strcmp},
    {"stricmp", 2, 2, 1, function_stricmp},
    {"len", 1, 1, 1, function_len},
    {"left", 2, 2, 1, function_left},
    {"cut", 2, 2, 1, function_left},
    {"right", 2, 2, 1, function_right},
    {"pad", 2, 3, 1, function_pad},
    {"pad_right", 2, 3, 1, function_pad_right},
    {"padcut", 2, 3, 1, function_padcut},
    {"upper", 1, 1, 1, function_upper},
    {"lower", 1, 1, 1, function_lower},
    {"caps", 1, 1, 1, function_caps},
    {"trim", 1, 1, 1, function_trim},
    {"replace", 3, any, 2, function_replace},
    {"repeat", 2, 2, 1, function_repeat},
    {"insert", 3, 3, 1, function_insert},
    {"strstr", 2, 2, 1, function_strstr},
    {"num", 2, 2, 1, function_num},
    {"add", 1, any, 1, function_add},
    {"sub", 2, any, 1, function_sub},
    {"mul", 1, any, 1, function_mul},
    {"div", 2, any, 1, function_div},
    {"mod", 2, any, 1, function_mod},
    {"min", 1, any, 1, function_min},
    {"max", 1, any, 1, function_max},
    {"tab", 0, 1, 1, function_tab},
    {"crlf", 0, 0, 1, function_crlf},
    {"char", 1, 1, 1, function_char},
    {"rgb", 0, 3, 3, function_rgb},
    {"directory", 1, 2, 1, function_directory},
    {"ext", 1, 1, 1, function_ext},
    {"filename", 1, 1, 1, function_filename},
    {"meta", 1, 1, 1, function_meta},
};

std::string arguments_word(uint32_t count) { return count == 1 ? " argument" : " arguments"; }

}  // namespace

int find_function(std::string_view lower_name) {
    for (std::size_t index = 0; index < std::size(functions); ++index) {
        if (functions[index].name == lower_name) return int(index);
    }
    return -1;
}

// There is no range check: the index must be below function_count(), and find_function's -1 must
// be caught before.
const function_entry& function_at(uint16_t index) { return functions[index]; }

std::size_t function_count() { return std::size(functions); }

bool accepts_argument_count(const function_entry& function, uint32_t count) {
    // The minimum is tested first because the unsigned subtraction below would wrap for a smaller
    // count. For rgb, 2 arguments leave 2 % 3 = 2 and are refused.
    return count >= function.min_arguments && count <= function.max_arguments &&
           (count - function.min_arguments) % function.step == 0;
}

std::string describe_argument_counts(const function_entry& function) {
    const std::string least = std::to_string(function.min_arguments);
    if (function.min_arguments == function.max_arguments) return "expects " + least + arguments_word(function.min_arguments);
    // "Odd" holds because replace, the one entry with step 2, starts at 3; an even minimum would
    // need other words.
    if (function.step == 2) return "expects an odd number of arguments, at least " + least;
    if (function.step != 1) {
        return "expects " + least + " or " + std::to_string(function.max_arguments) + " arguments";
    }
    if (function.max_arguments == any) return "expects at least " + least + arguments_word(function.min_arguments);
    return "expects " + least + " to " + std::to_string(function.max_arguments) + " arguments";
}

}  // namespace vantory::player
