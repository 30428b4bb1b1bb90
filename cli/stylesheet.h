#pragma once
// The stylesheet an HTML page links by its relative name, ambrel.css: installed in
// share/vantory/ beside the command's bin/ folder, and copied beside a page on request.
#include <string>

namespace vantory::cli {

inline constexpr const char* stylesheet_name = "ambrel.css";

// The installed stylesheet's path (UTF-8); empty when the command's folder is unknown.
std::string installed_stylesheet();

enum class stylesheet_copy { copied, already_there, failed };

// Copies `source` as ambrel.css into the folder of `page` unless a file of that name is there
// already, which is never replaced. On failure `problem` says why.
stylesheet_copy copy_stylesheet_beside(const std::string& page, const std::string& source, std::string& problem);

}  // namespace vantory::cli
