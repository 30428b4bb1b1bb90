#include "player/files/path_status.h"

#include <cerrno>
#include <system_error>

#if defined(_WIN32)
#include <filesystem>
#else
#include <sys/stat.h>
#endif

namespace vantory::player {

#if defined(_WIN32)

namespace fs = std::filesystem;

path_status examine_path(const std::string& path) {
    path_status answer;
    std::error_code error;
    const fs::file_status status = fs::status(fs::u8path(path), error);
    if (status.type() == fs::file_type::not_found) {
        answer.kind = path_kind::missing;
        return answer;
    }
    if (error) {
        answer.description = error.message();
        return answer;
    }
    answer.kind = fs::is_regular_file(status) ? path_kind::regular
                  : fs::is_directory(status)  ? path_kind::folder
                                              : path_kind::other;
    if (answer.kind == path_kind::other) answer.description = "not a regular file";
    answer.canonical = fs::weakly_canonical(fs::u8path(path), error).u8string();
    return answer;
}

bool is_symbolic_link(const std::string& path) {
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(fs::u8path(path), error));
}

#else

namespace {

const char* kind_of(mode_t mode) {
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

path_status examine_path(const std::string& path) {
    path_status answer;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            answer.kind = path_kind::missing;
        } else {
            answer.description = std::generic_category().message(error);
        }
        return answer;
    }
    answer.device = std::uint64_t(status.st_dev);
    answer.inode = std::uint64_t(status.st_ino);
    if (S_ISREG(status.st_mode)) {
        answer.kind = path_kind::regular;
    } else if (S_ISDIR(status.st_mode)) {
        answer.kind = path_kind::folder;
    } else {
        answer.kind = path_kind::other;
        answer.description = kind_of(status.st_mode);
        answer.fifo = S_ISFIFO(status.st_mode);
    }
    return answer;
}

bool is_symbolic_link(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

#endif

}  // namespace vantory::player
