#pragma once
// The stylesheet an HTML page links by its relative name, ambrel.css: installed in
// share/vantory/ beside the command's bin/ folder, and written beside a page that links it.
#include <string>

namespace vantory::cli {

inline constexpr const char* stylesheet_name = "ambrel.css";

// The installed stylesheet's path (UTF-8); empty when the command's folder is unknown.
std::string installed_stylesheet();

// Answers whether the page at the local path or file: URL `page` links ambrel.css by that
// relative name in its head. Answers false for a page that cannot be read or is no regular file.
bool page_links_stylesheet(const std::string& page);

enum class stylesheet_outcome {
    written,         // there was none: the installed one was written
    replaced_empty,  // an empty ambrel.css was replaced
    replaced_cut,    // one cut short (a proper beginning of the installed one) was replaced
    kept,            // one of its own was there: left as it is
    failed,
};

// Writes the stylesheet `source` (a path) as ambrel.css into the folder of the page at the local
// path or file: URL `page`, unless an ambrel.css of its own is there. Whatever is there is kept,
// except a regular file that is empty or holds a proper beginning of `source`'s bytes, which is
// what an interrupted copy leaves; a link, a folder or any other file is kept. The file is
// written beside its target and renamed into place once complete, so a failure leaves no
// ambrel.css, or the earlier one, as it was. On failure `problem` says why in one line.
stylesheet_outcome write_stylesheet_beside(const std::string& page, const std::string& source, std::string& problem);

}  // namespace vantory::cli
