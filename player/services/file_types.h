#pragma once
// The save dialog's filter, "HTML File|*.html;*.htm|PHP File|*.php": label|patterns pairs, the
// patterns split by ";".
#include <string>
#include <string_view>
#include <vector>

namespace vantory::player {

struct file_type {
    std::string label;                  // "HTML File"
    std::vector<std::string> patterns;  // "*.html", "*.htm"
};

// Answers the pairs of `filter` in order; a label without patterns is dropped.
std::vector<file_type> parse_file_types(std::string_view filter);

// Answers the extensions of `type`'s "*.ext" patterns, with their dots (".html"), in order.
std::vector<std::string> extensions_of(const file_type& type);

// Answers true when the file name at the end of `path` ends in one of `type`'s extensions,
// letters compared without case.
bool has_extension_of(const file_type& type, std::string_view path);

// Answers true when the file name at the end of `path` has an extension ("a.txt", not ".a").
bool has_any_extension(std::string_view path);

// "HTML File (*.html, *.htm)".
std::string describe_file_type(const file_type& type);

}  // namespace vantory::player
