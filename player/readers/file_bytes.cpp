#include "player/readers/file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <filesystem>
#include <fstream>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace vantory::player {

namespace {

std::string open_problem(int error) {
    return "cannot open: " + std::generic_category().message(error != 0 ? error : EIO);
}

#if !defined(_WIN32)
constexpr std::uintptr_t release_step = std::uintptr_t(4) << 20;
#endif

const char* const too_large = "not read: larger than 1 GiB, the most a playlist may hold";

#if defined(_WIN32)

// Reads `stream` to its end; answers false with `problem` set on a read error or past the limit.
bool read_stream(std::FILE* stream, std::string& bytes, std::string& problem) {
    char block[65536];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, stream);
        if (got > max_playlist_bytes - bytes.size()) {
            problem = too_large;
            return false;
        }
        bytes.append(block, got);
        if (got < sizeof block) break;
    }
    if (std::ferror(stream)) {
        problem = "read error: " + std::generic_category().message(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

#else

// Reads from `descriptor` to the end of the file; answers false with `problem` set on a read
// error or past the limit.
bool read_to_end(int descriptor, std::string& bytes, std::string& problem) {
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, block, sizeof block);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            problem = "read error: " + std::generic_category().message(errno);
            return false;
        }
        if (std::size_t(got) > max_playlist_bytes - bytes.size()) {
            problem = too_large;
            return false;
        }
        bytes.append(block, std::size_t(got));
    }
}
#endif

}  // namespace

file_bytes::~file_bytes() = default;

void file_bytes::release_before(const char* position) {
#if defined(_WIN32)
    (void)position;
#else
    const char* base = read_.data();
    if (position < base + released_ || position > base + read_.size()) return;
    // Only whole pages inside the string's own storage: the allocator's bookkeeping lies
    // outside it, and the string is not read again before it is freed.
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (std::uintptr_t(base + released_) + page - 1) & ~(page - 1);
    const std::uintptr_t end = std::uintptr_t(position) & ~(page - 1);
    // A few megabytes at a time, or the rest: a call for every page would cost more than it frees.
    const bool at_end = position == base + read_.size();
    if (end <= start || (end - start < release_step && !at_end)) return;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
    released_ = std::size_t(end - std::uintptr_t(base));
#endif
}

#if defined(_WIN32)

bool file_bytes::load(const std::string& path, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(fs::u8path(path), error);
    if (!error && size > max_playlist_bytes) {
        problem = too_large;
        return false;
    }
    errno = 0;
    std::FILE* stream = _wfopen(fs::u8path(path).c_str(), L"rb");
    if (stream == nullptr) {
        problem = open_problem(errno);
        return false;
    }
    const bool read = read_stream(stream, read_, problem);
    std::fclose(stream);
    if (!read) return false;
    bytes_ = read_;
    return true;
}

bool file_bytes::load_standard_input(std::string& problem) {
    _setmode(_fileno(stdin), _O_BINARY);
    if (!read_stream(stdin, read_, problem)) return false;
    bytes_ = read_;
    return true;
}

#else

bool file_bytes::load(const std::string& path, std::string& problem) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        problem = open_problem(errno);
        return false;
    }
    struct stat status {};
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
    const std::size_t size = regular ? std::size_t(status.st_size) : 0;
    if (size > max_playlist_bytes) {
        ::close(descriptor);
        problem = too_large;
        return false;
    }
    // Read rather than mapped: a file cut short by another program while it is mapped would
    // end the process, where a read only comes back short.
    if (size > 0) read_.reserve(size);
    const bool read = read_to_end(descriptor, read_, problem);
    ::close(descriptor);
    if (!read) return false;
    bytes_ = read_;
    return true;
}

bool file_bytes::load_standard_input(std::string& problem) {
    if (!read_to_end(STDIN_FILENO, read_, problem)) return false;
    bytes_ = read_;
    return true;
}

#endif

}  // namespace vantory::player
