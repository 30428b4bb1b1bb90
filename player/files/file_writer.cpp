#include "player/files/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "player/files/leftover_temporaries.h"
#include "player/files/temporary_files.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <climits>
#include <cstdlib>
#include <unistd.h>
#if defined(__linux__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#endif

namespace vantory::player {

namespace fs = std::filesystem;

namespace {

#if defined(__linux__)
// How much is written before the disk is asked to start on it.
constexpr std::uint64_t writeback_step = std::uint64_t(1) << 20;
#endif

fs::path folder_of(const fs::path& path) {
    const fs::path folder = path.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

#if !defined(_WIN32)

int open_retrying(const char* path, int flags, mode_t mode) {
    int descriptor;
    do {
        descriptor = ::open(path, flags, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// A link in /proc (such as /proc/self/fd/1, where /dev/stdout leads) names what the kernel
// knows, not a path: it is followed by the kernel, never read.
bool in_process_file_system(const fs::path& folder) {
#if defined(__linux__)
    struct statfs info {};
    return ::statfs(folder.c_str(), &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
#else
    const std::string text = folder.native();
    return text == "/proc" || text.rfind("/proc/", 0) == 0 || text == "/dev/fd";
#endif
}

// Answers the descriptor of this process that the link `link` in /proc names (/proc/self/fd/1,
// /dev/fd/1, /proc/<our pid>/task/<n>/fd/1), or -1 when it names another process's or is no
// such link.
int own_descriptor(const fs::path& link) {
#if defined(__linux__)
    char* folder = ::realpath(folder_of(link).c_str(), nullptr);
    if (!folder) return -1;
    const std::string resolved = folder;
    std::free(folder);
    const std::string own = "/proc/" + std::to_string(long(::getpid()));
    const bool ours = resolved == own + "/fd" ||
                      (resolved.rfind(own + "/task/", 0) == 0 && resolved.size() > 3 &&
                       resolved.compare(resolved.size() - 3, 3, "/fd") == 0);
    if (!ours) return -1;
    const std::string name = link.filename().native();
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(name);
#else
    (void)link;
    return -1;
#endif
}

// Answers the text of the symbolic link `path`, or sets errno and answers false.
bool read_link(const fs::path& path, std::string& out) {
    std::string text(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length < 0) return false;
        if (size_t(length) < text.size()) {
            text.resize(size_t(length));
            out = text;
            return true;
        }
        if (text.size() > PATH_MAX) {
            errno = ENAMETOOLONG;
            return false;
        }
        text.resize(text.size() * 2);
    }
}

#endif

}  // namespace

bool file_writer::fail(const char* action, int error) {
    return fail(action, std::error_code(error, std::generic_category()));
}

bool file_writer::fail(const char* action, std::error_code error) {
    if (!failure_.action) failure_ = {action, error};
    return false;
}

#if !defined(_WIN32)

bool file_writer::open(const fs::path& path) {
    if (descriptor_ >= 0 || failure_.action) return fail("create", EBUSY);
    guard_temporary_files();

    // Follow symbolic links to the final target, so that the new file is made beside it.
    fs::path current = path;
    struct stat old {};
    bool exists = false;
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) return fail("create", errno);
            break;
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            old = info;
            break;
        }
        if (in_process_file_system(folder_of(current))) {
            if (::stat(current.c_str(), &info) != 0) return fail("create", errno);
            exists = true;
            old = info;
            in_place_ = true;
            break;
        }
        if (hops == 40) return fail("create", ELOOP);
        std::string link;
        if (!read_link(current, link)) return fail("create", errno);
        const fs::path next(link);
        current = next.is_absolute() ? next : folder_of(current) / next;
    }
    target_ = current;
    if (exists && S_ISDIR(old.st_mode)) return fail("create", EISDIR);
    if (exists && !S_ISREG(old.st_mode)) in_place_ = true;

    if (in_place_) {
        // A descriptor of our own (standard output as /dev/stdout) is written through itself,
        // as a program writing to it would: opened again with O_TRUNC, a log that standard
        // output appends to (">> log") would lose what it held.
        if (const int own = own_descriptor(current); own >= 0) {
            descriptor_ = ::fcntl(own, F_DUPFD_CLOEXEC, 0);
            return descriptor_ >= 0 || fail("create", errno);
        }
        descriptor_ = open_retrying(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0);
        return descriptor_ >= 0 || fail("create", errno);
    }

    // Prove the target may be written before working beside it.
    replacing_ = exists;
    if (replacing_ && ::access(target_.c_str(), W_OK) != 0) return fail("create", errno);
    const fs::path folder = folder_of(target_);
    // A replacement gets the old file's mode once it is ours alone; a new file the usual one.
    const mode_t mode = replacing_ ? 0600 : 0666;
#if defined(O_TMPFILE)
    if (unnamed_files_) descriptor_ = open_retrying(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#endif
    if (descriptor_ < 0) {
        // No unnamed files here (another system, or a file system without them): a process
        // ended by SIGKILL may have left named ones.
        remove_leftover_temporaries(folder);
        const signals_held held;
        for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
            temporary_ = temporary_name_in(folder);
            descriptor_ = open_retrying(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (descriptor_ < 0 && errno != EEXIST) break;
        }
        if (descriptor_ < 0) {
            temporary_.clear();
            return fail("create", errno);
        }
        temporary_slot_ = remember_temporary(temporary_, descriptor_);
    }
    if (replacing_) {
        // The owner first: changing it clears the set-id bits that the mode then restores.
        // Only root may give a file away; others keep what they may.
        if (::fchown(descriptor_, old.st_uid, old.st_gid) != 0) (void)::fchown(descriptor_, uid_t(-1), old.st_gid);
        if (::fchmod(descriptor_, old.st_mode & 07777) != 0) {
            const int error = errno;
            discard();
            return fail("create", error);
        }
    }
    return true;
}

bool file_writer::write(const char* data, size_t length) {
    if (descriptor_ < 0 || failure_.action) return fail("write", EBADF);
    while (length > 0) {
        const ssize_t taken = ::write(descriptor_, data, length);
        if (taken < 0) {
            if (errno == EINTR) continue;
            return fail("write", errno);
        }
        data += taken;
        length -= size_t(taken);
        written_ += std::uint64_t(taken);
    }
#if defined(__linux__)
    // The disk starts on what is written while the rest is made, so that the sync before the
    // new file is put in place has little left to wait for.
    if (!in_place_ && written_ - writeback_started_ >= writeback_step) {
        (void)::sync_file_range(descriptor_, off_t(writeback_started_), off_t(written_ - writeback_started_),
                                SYNC_FILE_RANGE_WRITE);
        writeback_started_ = written_;
    }
#endif
    return true;
}

// Gives the unnamed new file a name of its own in the target's folder.
bool file_writer::link_into_folder() {
    if (!temporary_.empty()) return true;
    const fs::path folder = folder_of(target_);
    const std::string by_descriptor = "/proc/self/fd/" + std::to_string(descriptor_);
    const signals_held held;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = temporary_name_in(folder);
        int linked = ::linkat(AT_FDCWD, by_descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
#if defined(AT_EMPTY_PATH)
        if (linked != 0 && errno == ENOENT) linked = ::linkat(descriptor_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
#endif
        if (linked == 0) {
            temporary_ = name;
            temporary_slot_ = remember_temporary(temporary_, descriptor_);
            return true;
        }
        if (errno != EEXIST) break;
    }
    return fail("replace", errno);
}

bool file_writer::commit() {
    if (descriptor_ < 0 || failure_.action) {
        discard();
        return fail("write", EBADF);
    }
    if (in_place_) {
        const int closed = ::close(descriptor_);
        descriptor_ = -1;
        return (closed == 0 || errno == EINTR) || fail("write", errno);
    }
    if (::fsync(descriptor_) != 0 || !link_into_folder()) {
        fail("write", errno);
        discard();
        return false;
    }
    {
        const signals_held held;
        if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
            fail("replace", errno);
            discard();
            return false;
        }
        forget_temporary(temporary_slot_);
        temporary_slot_ = -1;
        temporary_.clear();
    }
    ::close(descriptor_);
    descriptor_ = -1;
    // The rename lasts only once the folder is on disk too. Some file systems cannot sync a
    // folder; the file is in place all the same.
    const int folder = open_retrying(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

void file_writer::discard() {
    const signals_held held;
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    forget_temporary(temporary_slot_);
    temporary_slot_ = -1;
    temporary_.clear();
}

#else  // Windows

bool file_writer::open(const fs::path& path) {
    if (descriptor_ >= 0 || failure_.action) return fail("create", EBUSY);
    guard_temporary_files();
    (void)unnamed_files_;  // Windows has no unnamed files
    target_ = path;
    std::error_code error;
    const fs::file_status status = fs::status(target_, error);
    if (fs::is_directory(status)) return fail("create", EISDIR);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        in_place_ = true;  // a device such as NUL or CON
        descriptor_ = _wopen(target_.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
        return descriptor_ >= 0 || fail("create", errno);
    }
    replacing_ = fs::exists(status);
    if (replacing_ && _waccess(target_.c_str(), 2) != 0) return fail("create", errno);
    const fs::path folder = folder_of(target_);
    remove_leftover_temporaries(folder);  // of processes ended with no chance to remove them
    for (int attempt = 0; attempt < 100 && descriptor_ < 0; ++attempt) {
        temporary_ = temporary_name_in(folder);
        descriptor_ = _wopen(temporary_.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (descriptor_ < 0 && errno != EEXIST) break;
    }
    if (descriptor_ < 0) {
        temporary_.clear();
        return fail("create", errno);
    }
    temporary_slot_ = remember_temporary(temporary_, descriptor_);
    if (replacing_) fs::permissions(temporary_, status.permissions(), error);
    return true;
}

namespace {

// A Windows error as the message gives it: a full disk in the words of ENOSPC, as on the other
// systems, anything else in the system's own words.
std::error_code windows_error(DWORD code) {
    if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) return std::make_error_code(std::errc::no_space_on_device);
    return std::error_code(int(code), std::system_category());
}

HANDLE handle_of(int descriptor) { return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)); }

}  // namespace

bool file_writer::write(const char* data, size_t length) {
    if (descriptor_ < 0 || failure_.action) return fail("write", EBADF);
    // Through the system's handle: the runtime's _write answers a write that the disk took only
    // in part with the error of whatever failed before it ("Invalid argument" under wine).
    const HANDLE handle = handle_of(descriptor_);
    while (length > 0) {
        const DWORD chunk = length > (DWORD(1) << 30) ? (DWORD(1) << 30) : DWORD(length);
        DWORD taken = 0;
        if (!WriteFile(handle, data, chunk, &taken, nullptr)) return fail("write", windows_error(GetLastError()));
        if (taken == 0) return fail("write", ENOSPC);
        data += taken;
        length -= size_t(taken);
    }
    return true;
}

bool file_writer::link_into_folder() { return true; }

bool file_writer::commit() {
    if (descriptor_ < 0 || failure_.action) {
        discard();
        return fail("write", EBADF);
    }
    if (in_place_) {
        const int closed = _close(descriptor_);
        descriptor_ = -1;
        return closed == 0 || fail("write", errno);
    }
    if (!FlushFileBuffers(handle_of(descriptor_))) {
        fail("write", windows_error(GetLastError()));
        discard();
        return false;
    }
    forget_temporary(temporary_slot_);
    temporary_slot_ = -1;
    _close(descriptor_);
    descriptor_ = -1;
    std::error_code error;
    fs::rename(temporary_, target_, error);
    if (error) {
        fail("replace", error);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void file_writer::discard() {
    forget_temporary(temporary_slot_);
    temporary_slot_ = -1;
    if (descriptor_ >= 0) _close(descriptor_);
    descriptor_ = -1;
    if (!temporary_.empty()) _wunlink(temporary_.c_str());
    temporary_.clear();
}

#endif

}  // namespace vantory::player
