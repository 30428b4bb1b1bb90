/*
 * Finds component libraries by file name and gives their paths in a repeatable order. The listing
 * filters on name and file kind, then sorts, because a directory is read in no particular order.
 * File system errors shorten the result instead of throwing.
 */
#include "player/components/component_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "player/files/location.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

bool has_library_suffix(const std::string& name) {
#if defined(_WIN32)
    const std::string suffix = ".dll";
#else
    const std::string suffix = ".so";
#endif
    // A name that is nothing but the suffix is refused, which also keeps the index below from
    // going under zero.
    if (name.size() <= suffix.size()) return false;
    for (std::size_t at = 0; at < suffix.size(); ++at) {
        char c = name[name.size() - suffix.size() + at];
#if defined(_WIN32)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
#endif
        if (c != suffix[at]) return false;
    }
    return true;
}

}  // namespace

std::string component_file_name(const std::string& stem) {
#if defined(_WIN32)
    return stem + ".dll";
#else
    return "lib" + stem + ".so";
#endif
}

std::vector<std::string> list_component_folder(const std::string& folder, const std::string& main_file_name) {
    std::vector<std::pair<std::string, std::string>> found;  // file name, path
    std::error_code error;
    // An error on opening leaves the loop unentered; one on advancing ends it, keeping what was
    // found so far.
    for (fs::directory_iterator item(native_path(folder), error), end; !error && item != end; item.increment(error)) {
        const std::string name = utf8_text_of(item->path().filename());
        // A separate error code, so that one entry whose kind cannot be read is skipped without
        // ending the listing.
        std::error_code kind_error;
        if (name.empty() || name[0] == '.' || name == main_file_name || !has_library_suffix(name) ||
            !fs::is_regular_file(item->path(), kind_error)) {
            continue;
        }
        found.emplace_back(name, utf8_text_of(item->path()));
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [name, path] : found) paths.push_back(std::move(path));
    return paths;
}

}  // namespace vantory::player
