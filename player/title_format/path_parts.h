#pragma once
// Parts of a location for `%_filename%`, `$directory(...)` and their kin. Both `/` and `\` separate
// folders, so Windows paths and URLs split the same way as POSIX paths; separators at the end
// are ignored. Every answer is a view into the given text.
#include <cstdint>
#include <string_view>

namespace vantory::player::path_parts {

// The last part: "x.flac" for "/music/x.flac".
std::string_view file_name(std::string_view path);
// The file name without its extension: "x" for "/music/x.flac", ".hidden" for "/a/.hidden".
std::string_view file_stem(std::string_view path);
// The extension without its dot: "flac"; empty when the file name has none.
std::string_view extension(std::string_view path);
// The name of the folder `level` steps up from the file: level 1 is the folder holding it
// ("music" for "/music/x.flac"). Empty when there is no such folder or `level` < 1.
std::string_view directory_name(std::string_view path, int64_t level);

}  // namespace vantory::player::path_parts
