#pragma once
// How a title format given on the command line is refused: what went wrong, and the spec with a
// caret under the character where it did.
#include <string>

#include "player/title_format/title_format.h"

namespace vantory::cli {

// Three lines, each ending in a line feed:
//   vantory: bad --display-format at character 9: unknown function: foo
//     %title% $foo()
//             ^
// Control characters of the spec are shown escaped (\t, \xHH), and the caret counts them so.
std::string describe_script_error(const std::string& option, const std::string& spec, const player::compile_result& result);

}  // namespace vantory::cli
