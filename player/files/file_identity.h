#pragma once
// Whether two names lead to one file: the same device and inode (the same volume and file
// index on Windows), links followed. Another name, a symbolic link and a hard link all count.
#include <optional>
#include <string>
#include <vector>

namespace vantory::player {

// Answers whether the local paths or file:// URLs `a` and `b` (UTF-8) name the same existing
// file. A name that does not exist, or is no local path, names no file.
bool same_file(const std::string& a, const std::string& b);

// Answers the first of `inputs` that names the same file as `output`, or no value.
std::optional<std::string> input_named_as_output(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace vantory::player
