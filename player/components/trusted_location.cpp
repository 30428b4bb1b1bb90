#include "player/components/trusted_location.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if !defined(_WIN32)
#  include <sys/stat.h>
#  include <unistd.h>
#endif

#include "player/files/location.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "\"" + utf8_text_of(path) + "\""; }

#if defined(_WIN32)

std::string why_untrusted(const fs::path&, bool) { return {}; }

#else

// Why `path` (no links in it) could have been changed by someone other than root and the
// user; empty when it could not. `sticky_will_do` lets a folder such as /tmp pass.
std::string why_untrusted(const fs::path& path, bool sticky_will_do) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return quoted(path) + ": " + std::strerror(errno);
    const uid_t user = ::geteuid();
    if (status.st_uid != 0 && status.st_uid != user) {
        return quoted(path) + " is owned by user " + std::to_string(status.st_uid) + ", not by root" +
               (user == 0 ? std::string() : " or user " + std::to_string(user));
    }
    const bool sticky = (status.st_mode & S_ISVTX) != 0;
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && !(sticky_will_do && sticky && S_ISDIR(status.st_mode))) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
        return quoted(path) + " may be changed by " + ((status.st_mode & S_IWOTH) != 0 ? "anyone" : "its group") +
               " (mode " + mode + ")";
    }
    return {};
}

#endif

// The first folder above `real` (absolute, no links) that could have been changed by others.
std::string why_untrusted_above(const fs::path& real) {
    for (fs::path folder = real.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (std::string why = why_untrusted(folder, true); !why.empty()) return why;
        if (folder == folder.root_path()) break;
    }
    return {};
}

}  // namespace

trusted_library check_library(const std::string& path, const std::string& folder) {
    trusted_library answer;
    std::error_code error;
    const fs::path real = fs::canonical(native_path(path), error);
    if (error) {
        answer.refused = error.message();
        answer.cannot_open = true;
        return answer;
    }
    answer.real_path = utf8_text_of(real);
    // Anything but a regular file (a FIFO, a device) could block or feed the loader.
    if (!fs::is_regular_file(real, error)) {
        answer.refused = error ? error.message() : "it is not a regular file";
        answer.cannot_open = true;
        return answer;
    }
    if (!folder.empty()) {
        const fs::path real_folder = fs::canonical(native_path(folder), error);
        if (error || real.parent_path() != real_folder) {
            answer.refused = "it is a link to " + quoted(real) + ", out of the components folder";
            return answer;
        }
    }
    answer.refused = why_untrusted(real, false);
    if (answer.refused.empty()) answer.refused = why_untrusted_above(real);
    return answer;
}

std::string why_untrusted_folder(const std::string& folder) {
    std::error_code error;
    const fs::path real = fs::canonical(native_path(folder), error);
    if (error) return {};  // nothing is loaded from a folder that is not there
    std::string why = why_untrusted(real, false);
    if (why.empty()) why = why_untrusted_above(real);
    return why;
}

}  // namespace vantory::player
