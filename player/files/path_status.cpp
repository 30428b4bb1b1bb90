/*
 * Turns what the system reports about a path or an open descriptor into a path_status, through
 * std::filesystem and the C runtime on Windows and through the stat calls elsewhere. In the second
 * build each examine function makes one call and passes its result to status_of, or its errno to
 * status_of_failure, so that paths and descriptors are classified by the same rules. A system call
 * that fails is answered as a kind, not thrown. The functions share no state and may be called in
 * any order.
 */
#include "player/files/path_status.h"

#include <cerrno>
#include <system_error>

#include <sys/stat.h>
#if !defined(_WIN32)
#include <fcntl.h>
#endif
#if defined(_WIN32)
#include <filesystem>
#endif

namespace vantory::player {

#if defined(_WIN32)

namespace fs = std::filesystem;

path_status examine_path(const std::string& path) {
    path_status answer;
    std::error_code error;
    const fs::file_status status = fs::status(fs::u8path(path), error);
    // Tested before `error`, which may be set along with not_found: the other way round a missing
    // path would come out as unknown.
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

path_status examine_open_file(int descriptor) {
    path_status answer;
    struct _stat64 status {};
    if (::_fstat64(descriptor, &status) != 0) {
        answer.description = std::generic_category().message(errno);
        return answer;
    }
    const auto type = status.st_mode & _S_IFMT;
    // The type is one field of the mode, so it is compared whole once the permission bits are
    // masked off.
    answer.kind = type == _S_IFREG ? path_kind::regular : type == _S_IFDIR ? path_kind::folder : path_kind::other;
    if (answer.kind == path_kind::other) answer.description = "not a regular file";
    if (answer.kind == path_kind::regular) answer.size = std::uint64_t(status.st_size);
    return answer;
}

bool is_symbolic_link(const std::string& path) {
    std::error_code error;
    // On failure the status is of no link type, so the error needs no look: the answer is false.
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

// Device and inode are filled in for every kind, as same_file compares them without looking at the
// kind.
path_status status_of(const struct stat& status) {
    path_status answer;
    answer.device = std::uint64_t(status.st_dev);
    answer.inode = std::uint64_t(status.st_ino);
    if (S_ISREG(status.st_mode)) {
        answer.kind = path_kind::regular;
        answer.size = std::uint64_t(status.st_size);
    } else if (S_ISDIR(status.st_mode)) {
        answer.kind = path_kind::folder;
    } else {
        answer.kind = path_kind::other;
        answer.description = kind_of(status.st_mode);
        answer.fifo = S_ISFIFO(status.st_mode);
    }
    return answer;
}

// Answers the status of a path or file the system would not describe.
path_status status_of_failure(int error) {
    path_status answer;
    // ENOTDIR counts as missing too: for `a/b` where `a` is a regular file, nothing can have that
    // name. Other errors, such as EACCES, leave the kind at its default, unknown.
    if (error == ENOENT || error == ENOTDIR) {
        answer.kind = path_kind::missing;
    } else {
        answer.description = std::generic_category().message(error);
    }
    return answer;
}

}  // namespace

path_status examine_path(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return status_of_failure(errno);
    return status_of(status);
}

path_status examine_path_at(int folder_descriptor, const std::string& name) {
    struct stat status {};
    // Flags of 0 follow a link, as stat does in examine_path.
    if (::fstatat(folder_descriptor, name.c_str(), &status, 0) != 0) return status_of_failure(errno);
    return status_of(status);
}

path_status examine_open_file(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return status_of_failure(errno);
    return status_of(status);
}

bool is_symbolic_link(const std::string& path) {
    struct stat status {};
    // lstat describes the link itself, so a dangling link answers true here while examine_path
    // calls it missing.
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

#endif

}  // namespace vantory::player
