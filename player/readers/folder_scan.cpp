/*
 * Walks a folder tree without recursion and answers its accepted files as sorted relative paths.
 * Folders still to be listed sit on a stack that starts with the empty path, which stands for the
 * top folder; listing one adds its files to the result and its sub-folders to the stack. Neither
 * the stack nor the file system gives a useful order, so path_less sorts the result at the end.
 */
#include "player/readers/folder_scan.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

// An empty `folder` adds no separator, so a file in the top folder becomes "a.mp3" and not
// "/a.mp3".
std::string joined_path(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

}  // namespace

bool path_less(std::string_view first, std::string_view second) {
    // With `/` ranked below every other byte, plain comparison orders by segments.
    const auto rank = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c) + 1; };
    // The cast in `rank` matters where `char` is signed: UTF-8 bytes from 0x80 up would otherwise
    // rank below `/`.
    return std::lexicographical_compare(first.begin(), first.end(), second.begin(), second.end(),
                                        [&](char a, char b) { return rank(a) < rank(b); });
}

std::vector<std::string> list_files_below(const std::string& folder, std::string_view name,
                                          bool (*wanted)(std::string_view path), diagnostics& report,
                                          const std::function<void()>& found) {
    std::vector<std::string> files;
    std::vector<std::string> waiting{std::string()};  // folders still to list, relative to `folder`
    while (!waiting.empty()) {
        const std::string relative = std::move(waiting.back());
        waiting.pop_back();
        std::error_code error;
        fs::directory_iterator entry(fs::u8path(joined_path(folder, relative)), error);
        // A failure ends this folder's loop without throwing; files found in it before that stay
        // in the result.
        for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
            std::string child = joined_path(relative, entry->path().filename().u8string());
            std::error_code status_error;
            // status() follows links, so whether the entry is itself a link must be asked apart.
            // When the status cannot be had, its type matches neither branch below and the entry
            // is passed over.
            const bool is_link = entry->is_symlink(status_error);
            const fs::file_status status = entry->status(status_error);
            if (fs::is_directory(status)) {
                if (!is_link) waiting.push_back(std::move(child));
            } else if (fs::is_regular_file(status) && wanted(child)) {
                files.push_back(std::move(child));
                if (found) found();
            }
        }
        if (error) {
            const std::string shown = relative.empty() ? std::string(name) : joined_path(name, relative);
            report.warning(shown, "folder not read further: " + error.message());
        }
    }
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) { return path_less(a, b); });
    return files;
}

}  // namespace vantory::player
