#include "cli/stylesheet.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "cli/platform.h"
#include "player/files/file_writer.h"
#include "player/files/location.h"

namespace vantory::cli {

namespace fs = std::filesystem;

namespace {

// A stylesheet is small; anything larger is no stylesheet of ours.
constexpr std::size_t most_stylesheet_bytes = std::size_t(1) << 20;
// A page's head is read up to here to find its links.
constexpr std::size_t most_head_bytes = std::size_t(64) << 10;

// Reads up to `limit` bytes of the regular file `path`; false when it cannot be read.
bool read_start(const fs::path& path, std::size_t limit, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(limit, '\0');
    in.read(bytes.data(), std::streamsize(limit));
    bytes.resize(std::size_t(in.gcount()));
    return !in.bad();
}

fs::path local_path(const std::string& page) {
    const std::string canonical = player::canonical_local_path(page);
    return canonical.empty() ? fs::path() : player::native_path(canonical);
}

}  // namespace

std::string installed_stylesheet() {
    const std::string folder = executable_folder();
    if (folder.empty()) return {};
    return folder + "/../" VANTORY_INSTALL_DATADIR "/vantory/" + stylesheet_name;
}

bool page_links_stylesheet(const std::string& page) {
    const fs::path path = local_path(page);
    std::error_code error;
    if (path.empty() || !fs::is_regular_file(path, error)) return false;
    std::string head;
    if (!read_start(path, most_head_bytes, head)) return false;
    head.resize(std::min(head.size(), head.find("</head>")));
    // Only the head is looked at: the entries are in the body, so no title passes for a link.
    return head.find("href=\"" + std::string(stylesheet_name) + "\"") != std::string::npos;
}

stylesheet_outcome write_stylesheet_beside(const std::string& page, const std::string& source, std::string& problem) {
    const fs::path page_path = local_path(page);
    if (page_path.empty()) {
        problem = "\"" + page + "\" is no local file";
        return stylesheet_outcome::failed;
    }
    const fs::path target = page_path.parent_path() / stylesheet_name;
    const std::string shown = player::utf8_text_of(target);

    std::string wanted;
    std::error_code error;
    const fs::path source_path = player::native_path(source);
    if (source.empty() || !fs::is_regular_file(source_path, error) || !read_start(source_path, most_stylesheet_bytes, wanted)) {
        problem = "the installed stylesheet \"" + source + "\" cannot be read";
        return stylesheet_outcome::failed;
    }

    // What is there already, links not followed: only a regular file may be replaced, and only
    // when it is what a copy cut short leaves.
    const auto earlier = [&]() -> std::optional<stylesheet_outcome> {
        std::error_code status_error;
        const fs::file_status status = fs::symlink_status(target, status_error);
        if (!fs::exists(status)) return std::nullopt;
        if (!fs::is_regular_file(status)) return stylesheet_outcome::kept;
        std::string there;
        if (!read_start(target, wanted.size() + 1, there)) return stylesheet_outcome::kept;
        if (there.size() >= wanted.size() || wanted.compare(0, there.size(), there) != 0) return stylesheet_outcome::kept;
        return there.empty() ? stylesheet_outcome::replaced_empty : stylesheet_outcome::replaced_cut;
    };
    const std::optional<stylesheet_outcome> found = earlier();
    if (found == stylesheet_outcome::kept) return *found;

    player::file_writer writer;
    if (writer.open(target) && writer.write(wanted.data(), wanted.size())) {
        // One made meanwhile by someone else is theirs, and stays.
        if (earlier() != found) {
            writer.discard();
            return stylesheet_outcome::kept;
        }
        if (writer.commit()) return found ? *found : stylesheet_outcome::written;
    }
    writer.discard();
    const player::write_failure& failure = writer.failure();
    problem = "cannot " + std::string(failure.action ? failure.action : "write") + " \"" + shown +
              "\": " + failure.error.message();
    return stylesheet_outcome::failed;
}

}  // namespace vantory::cli
