#pragma once
// The components folder: where the player finds the components it loads besides the ones it
// is told of, as the host loads its own components folder.
#include <string>
#include <vector>

namespace vantory::player {

// The file name of a component library on this platform: "lib<stem>.so", or "<stem>.dll" on
// Windows.
std::string component_file_name(const std::string& stem);

// Answers the component libraries in `folder` (UTF-8) in name order (byte order of the file
// names), leaving out the file named `main_file_name`, which the caller loads first: every
// regular file, or link to one, whose name ends in ".so" (".dll" on Windows, in any case) and
// does not start with ".". Answers none when the folder is missing or cannot be read.
std::vector<std::string> list_component_folder(const std::string& folder, const std::string& main_file_name);

}  // namespace vantory::player
