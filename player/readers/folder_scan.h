#pragma once
// Listing the files below a folder.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "player/readers/diagnostics.h"

namespace vantory::player {

// Answers the paths, relative to `folder` and with `/` separators, of every file below it (in
// all sub-folders) whose path `wanted` accepts, sorted by path one segment after the other.
// Links to files are listed; links to folders are not followed, so a link loop cannot trap
// the walk. A sub-folder that cannot be read draws a warning naming it (`name` is `folder` as
// the user wrote it) and the walk goes on. `found()` (may be empty) is called for each file
// accepted, as it is found.
std::vector<std::string> list_files_below(const std::string& folder, std::string_view name,
                                          bool (*wanted)(std::string_view path), diagnostics& report,
                                          const std::function<void()>& found);

// Orders paths one segment after the other ("a/z" before "a-b/c"), bytes compared unsigned.
bool path_less(std::string_view first, std::string_view second);

}  // namespace vantory::player
