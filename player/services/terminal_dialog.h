#pragma once
// The save dialog as a terminal prompt: shows the title and the filter's file types with
// numbers, asks which type (when there is more than one) and reads a path. A leading "~/" is the
// home folder; a name without an extension gets the chosen type's first one; an existing file is
// replaced only when the user says so, otherwise the name is asked again. An empty answer, or
// the end of input, is a cancel.
#include <cstdio>
#include <string>

namespace vantory::player {

// Answers true with `path` filled when the user chose one.
bool prompt_for_path(std::FILE* in, std::FILE* out, const std::string& title, const std::string& filter,
                     std::string& path);

// `path` with a leading "~/" replaced by the home folder ($HOME; %USERPROFILE% on Windows),
// when it is known; otherwise `path` as it is.
std::string expand_home_folder(const std::string& path);

}  // namespace vantory::player
