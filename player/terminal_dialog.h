#pragma once
// The save dialog as a terminal prompt: shows the title and the filter's labels and patterns,
// and reads a path. An empty answer, or the end of input, is a cancel.
#include <cstdio>
#include <string>

namespace vantory::player {

// Answers true with `path` filled when the user typed one.
bool prompt_for_path(std::FILE* in, std::FILE* out, const std::string& title, const std::string& filter,
                     std::string& path);

// "HTML File|*.html;*.htm|PHP File|*.php" as "HTML File (*.html, *.htm), PHP File (*.php)".
std::string describe_filter(const std::string& filter);

}  // namespace vantory::player
