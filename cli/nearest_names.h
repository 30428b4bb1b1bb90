#pragma once
// Which of a few known names a mistyped one was probably meant to be, for "did you mean …?".
#include <string>
#include <vector>

namespace vantory::cli {

// The number of single-character edits (insert, delete, replace, swap two neighbours) that
// turn `a` into `b`, without regard to ASCII case.
std::size_t edit_distance(const std::string& a, const std::string& b);

// The names of `known` that `typed` is nearest to, in the order of `known`: those the fewest
// edits away from the whole name or from its beginning of `typed`'s length, and at most one
// edit for each three characters typed (none below three). Empty when none is that close.
std::vector<std::string> nearest_names(const std::string& typed, const std::vector<std::string>& known);

// "A", "A or B", "A, B or C".
std::string one_of(const std::vector<std::string>& names);

}  // namespace vantory::cli
