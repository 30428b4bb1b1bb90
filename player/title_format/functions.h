#pragma once
// The title-format functions: one table of names and argument counts, which the compiler
// resolves calls against, and the bodies, grouped by kind in *_functions.cpp.
//
// A body runs with the output at some mark; it must leave exactly its result after that mark
// and answer its truth.
#include <cstdint>
#include <string>
#include <string_view>

#include "player/title_format/evaluation.h"

namespace vantory::player {

using function_body = bool (*)(evaluation& run, call_arguments arguments);

struct function_entry {
    std::string_view name;  // lower case, without `$`
    uint32_t min_arguments;
    uint32_t max_arguments;
    uint32_t step;  // accepted counts are min, min + step, ... up to max
    function_body body;
};

// Answers the index of the function named `lower_name`, or -1 when there is none.
int find_function(std::string_view lower_name);
const function_entry& function_at(uint16_t index);
// How many functions there are: function_at answers for 0 up to this less one.
std::size_t function_count();
bool accepts_argument_count(const function_entry& function, uint32_t count);
// "expects 2 arguments", "expects 1 to 2 arguments", "expects at least 2 arguments", ...
std::string describe_argument_counts(const function_entry& function);

// control_functions.cpp
bool function_if(evaluation& run, call_arguments arguments);
bool function_if2(evaluation& run, call_arguments arguments);
bool function_if3(evaluation& run, call_arguments arguments);
bool function_ifequal(evaluation& run, call_arguments arguments);
bool function_ifgreater(evaluation& run, call_arguments arguments);
bool function_iflonger(evaluation& run, call_arguments arguments);
bool function_and(evaluation& run, call_arguments arguments);
bool function_or(evaluation& run, call_arguments arguments);
bool function_not(evaluation& run, call_arguments arguments);
bool function_strcmp(evaluation& run, call_arguments arguments);
bool function_stricmp(evaluation& run, call_arguments arguments);

// text_functions.cpp
bool function_len(evaluation& run, call_arguments arguments);
bool function_left(evaluation& run, call_arguments arguments);
bool function_right(evaluation& run, call_arguments arguments);
bool function_pad(evaluation& run, call_arguments arguments);
bool function_pad_right(evaluation& run, call_arguments arguments);
bool function_padcut(evaluation& run, call_arguments arguments);
bool function_upper(evaluation& run, call_arguments arguments);
bool function_lower(evaluation& run, call_arguments arguments);
bool function_caps(evaluation& run, call_arguments arguments);
bool function_trim(evaluation& run, call_arguments arguments);
bool function_repeat(evaluation& run, call_arguments arguments);
bool function_insert(evaluation& run, call_arguments arguments);
bool function_strstr(evaluation& run, call_arguments arguments);
bool function_replace(evaluation& run, call_arguments arguments);

// number_functions.cpp
bool function_num(evaluation& run, call_arguments arguments);
bool function_add(evaluation& run, call_arguments arguments);
bool function_sub(evaluation& run, call_arguments arguments);
bool function_mul(evaluation& run, call_arguments arguments);
bool function_div(evaluation& run, call_arguments arguments);
bool function_mod(evaluation& run, call_arguments arguments);
bool function_min(evaluation& run, call_arguments arguments);
bool function_max(evaluation& run, call_arguments arguments);

// character_functions.cpp
bool function_tab(evaluation& run, call_arguments arguments);
bool function_crlf(evaluation& run, call_arguments arguments);
bool function_char(evaluation& run, call_arguments arguments);
bool function_rgb(evaluation& run, call_arguments arguments);

// field_functions.cpp
bool function_meta(evaluation& run, call_arguments arguments);

// path_functions.cpp
bool function_directory(evaluation& run, call_arguments arguments);
bool function_ext(evaluation& run, call_arguments arguments);
bool function_filename(evaluation& run, call_arguments arguments);

}  // namespace vantory::player
