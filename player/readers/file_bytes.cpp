#include "player/readers/file_bytes.h"

#include <cerrno>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantory::player {

namespace {

std::string open_problem(int error) {
    return "cannot open: " + std::generic_category().message(error != 0 ? error : EIO);
}

#if !defined(_WIN32)

// Reads from `descriptor` to the end of the file; answers false on a read error.
bool read_to_end(int descriptor, std::string& bytes) {
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(descriptor, block, sizeof block);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.append(block, std::size_t(got));
    }
}
#endif

}  // namespace

#if defined(_WIN32)

file_bytes::~file_bytes() = default;

bool file_bytes::load(const std::string& path, std::string& problem) {
    namespace fs = std::filesystem;
    errno = 0;
    std::ifstream file(fs::u8path(path), std::ios::binary);
    if (!file) {
        problem = open_problem(errno);
        return false;
    }
    char block[65536];
    while (file.read(block, sizeof block) || file.gcount() > 0) read_.append(block, std::size_t(file.gcount()));
    if (file.bad()) {
        problem = "read error";
        return false;
    }
    bytes_ = read_;
    return true;
}

bool file_bytes::load_standard_input(std::string& problem) {
    _setmode(_fileno(stdin), _O_BINARY);
    char block[65536];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, stdin)) > 0;) read_.append(block, got);
    if (std::ferror(stdin)) {
        problem = "read error";
        return false;
    }
    bytes_ = read_;
    return true;
}

#else

file_bytes::~file_bytes() = default;

bool file_bytes::load(const std::string& path, std::string& problem) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        problem = open_problem(errno);
        return false;
    }
    struct stat status {};
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
    const std::size_t size = regular ? std::size_t(status.st_size) : 0;
    // Read rather than mapped: a file cut short by another program while it is mapped would
    // end the process, where a read only comes back short.
    if (size > 0 && size < read_.max_size()) read_.reserve(size);
    const bool read = read_to_end(descriptor, read_);
    ::close(descriptor);
    if (!read) {
        problem = "read error";
        return false;
    }
    bytes_ = read_;
    return true;
}

bool file_bytes::load_standard_input(std::string& problem) {
    if (!read_to_end(STDIN_FILENO, read_)) {
        problem = "read error";
        return false;
    }
    bytes_ = read_;
    return true;
}

#endif

}  // namespace vantory::player
