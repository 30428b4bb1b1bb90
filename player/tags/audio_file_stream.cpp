#include "player/tags/audio_file_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <system_error>

#include "player/files/path_status.h"

#if defined(_WIN32)
#include <io.h>

#include <filesystem>
#else
#include <unistd.h>
#endif

namespace vantory::player {

namespace {

// Enough for the tags and stream information of most files, and for the whole of a short one:
// larger blocks (pictures) are read where they lie.
constexpr std::size_t head_bytes = std::size_t(64) << 10;

#if defined(_WIN32)
// The narrow calls take the ANSI code page and would miss every name outside it.
std::wstring native(const std::string& path) { return std::filesystem::u8path(path).wstring(); }
int open_read_only(const std::wstring& path) { return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY); }
void close_file(int descriptor) { ::_close(descriptor); }
long read_file_at(int descriptor, long at, char* into, std::size_t count) {
    if (::_lseeki64(descriptor, at, SEEK_SET) < 0) return -1;
    return ::_read(descriptor, into, unsigned(std::min<std::size_t>(count, INT_MAX)));
}
#else
const std::string& native(const std::string& path) { return path; }
// Not blocking: a FIFO put where the file was opens at once, and is then refused.
int open_read_only(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY); }
void close_file(int descriptor) { ::close(descriptor); }
long read_file_at(int descriptor, long at, char* into, std::size_t count) {
    return long(::pread(descriptor, into, count, off_t(at)));
}
#endif

}  // namespace

audio_file_stream::~audio_file_stream() {
    if (descriptor_ >= 0) close_file(descriptor_);
}

bool audio_file_stream::open(const std::string& path, std::string& problem) {
    name_ = native(path);
    descriptor_ = open_read_only(name_);
    if (descriptor_ < 0) {
        problem = "cannot open: " + std::generic_category().message(errno);
        return false;
    }
    const path_status status = examine_open_file(descriptor_);
    if (status.kind != path_kind::regular) {
        problem = status.kind == path_kind::other    ? "not a regular file (" + status.description + ")"
                  : status.kind == path_kind::folder ? std::string("not a regular file (a folder)")
                                                     : "cannot open: " + status.description;
        close_file(descriptor_);
        descriptor_ = -1;
        return false;
    }
    // TagLib counts in long: a file beyond that reads as cut off there.
    size_ = status.size > std::uint64_t(LONG_MAX) ? LONG_MAX : long(status.size);
    head_.resize(std::min<std::size_t>(head_bytes, std::size_t(size_)));
    std::size_t read = 0;
    while (read < head_.size()) {
        const long got = read_file_at(descriptor_, long(read), head_.data() + read, head_.size() - read);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        read += std::size_t(got);
    }
    head_.resize(read);  // a read that failed or a file cut short meanwhile: the rest is read later, or found missing
    return true;
}

TagLib::FileName audio_file_stream::name() const { return name_.c_str(); }

std::size_t audio_file_stream::read_at(long at, std::size_t count, char* into) {
    std::size_t copied = 0;
    if (std::size_t(at) < head_.size()) {
        copied = std::min(count, head_.size() - std::size_t(at));
        std::memcpy(into, head_.data() + at, copied);
    }
    while (copied < count) {
        const long got = read_file_at(descriptor_, at + long(copied), into + copied, count - copied);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        copied += std::size_t(got);
    }
    return copied;
}

TagLib::ByteVector audio_file_stream::readBlock(unsigned long length) {
    if (descriptor_ < 0 || position_ >= size_ || length == 0) return TagLib::ByteVector();
    const auto wanted = static_cast<std::size_t>(std::min<unsigned long>(length, static_cast<unsigned long>(size_ - position_)));
    TagLib::ByteVector block(static_cast<unsigned int>(wanted), '\0');
    const std::size_t got = read_at(position_, wanted, block.data());
    block.resize(static_cast<unsigned int>(got));
    position_ += long(got);
    return block;
}

void audio_file_stream::seek(long offset, Position from) {
    const long base = from == Beginning ? 0 : from == Current ? position_ : size_;
    // As the system's seek does: a position before the start is refused, one past the end kept.
    if (offset < 0 && base < -offset) return;
    position_ = base + offset;
}

}  // namespace vantory::player
