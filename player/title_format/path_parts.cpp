/*
 * Cuts a location into views of its last part, that part's stem or extension, or a folder above
 * it, without copying any text. The functions rest on split_last, which takes the last part off
 * the end and shrinks the caller's view to what precedes it, so repeated calls climb one folder at
 * a time.
 */
#include "player/title_format/path_parts.h"

namespace vantory::player::path_parts {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string_view without_trailing_separators(std::string_view path) {
    while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
    return path;
}

// Splits `path` into the folder part before its last part and that last part.
std::string_view split_last(std::string_view& path) {
    path = without_trailing_separators(path);
    std::size_t start = path.size();
    while (start > 0 && !is_separator(path[start - 1])) --start;
    const std::string_view last = path.substr(start);
    path = path.substr(0, start);
    return last;
}

// Answers the size of `name` when there is no extension, so file_stem can cut there
// unconditionally and extension can tell the cases apart.
std::size_t extension_dot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot names a hidden file rather than starting an extension.
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

}  // namespace

std::string_view file_name(std::string_view path) { return split_last(path); }

std::string_view file_stem(std::string_view path) {
    const std::string_view name = file_name(path);
    return name.substr(0, extension_dot(name));
}

std::string_view extension(std::string_view path) {
    const std::string_view name = file_name(path);
    const std::size_t dot = extension_dot(name);
    return dot < name.size() ? name.substr(dot + 1) : std::string_view();
}

std::string_view directory_name(std::string_view path, int64_t level) {
    if (level < 1) return {};
    split_last(path);
    std::string_view folder;
    for (int64_t step = 0; step < level; ++step) {
        // Once only separators remain there is no higher folder, so even a huge `level` ends here
        // early.
        if (without_trailing_separators(path).empty()) return {};
        folder = split_last(path);
    }
    return folder;
}

}  // namespace vantory::player::path_parts
