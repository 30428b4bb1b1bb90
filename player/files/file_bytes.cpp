#include "player/files/file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>

#include <filesystem>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#endif

namespace vantory::player {

namespace {

std::string open_problem(int error) {
    return "cannot open: " + std::generic_category().message(error != 0 ? error : EIO);
}

#if !defined(_WIN32)
constexpr std::uintptr_t release_step = std::uintptr_t(4) << 20;

// A mapped file that another program cuts short raises SIGBUS where its missing pages are
// read. The mappings being read are listed here, each with the message that ends the process
// then; a bus error anywhere else keeps its default action.
struct guarded_mapping {
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<std::size_t> message_length{0};
    char message[512] = {};
};
// Playlists nest at most 16 deep; past this many at once, files are read rather than mapped.
constexpr std::size_t guarded_count = 32;
guarded_mapping guarded[guarded_count];
std::mutex guarded_lock;  // between threads that map; the handler only reads

extern "C" void on_bus_error(int, siginfo_t* info, void*) {
    const auto address = std::uintptr_t(info->si_addr);
    for (guarded_mapping& mapping : guarded) {
        const std::uintptr_t start = mapping.start.load();
        if (start != 0 && address >= start && address < mapping.end.load()) {
            const ssize_t written = ::write(STDERR_FILENO, mapping.message, mapping.message_length.load());
            (void)written;
            ::_exit(1);
        }
    }
    // Not a playlist being read: the fault happens again with the default action.
    ::signal(SIGBUS, SIG_DFL);
}

// Lists the mapping at `start` for the handler, with the message naming `path`; answers its
// place, or guarded_count when every place is taken (the file is then read instead).
std::size_t guard_mapping(const void* start, std::size_t size, const std::string& path) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = on_bus_error;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, nullptr);
    });
    const std::lock_guard<std::mutex> lock(guarded_lock);
    for (std::size_t place = 0; place < guarded_count; ++place) {
        guarded_mapping& mapping = guarded[place];
        if (mapping.start.load() != 0) continue;
        const std::string text = "vantory: " + path + ": read error: the file was cut short by another program while "
                                 "it was read; nothing was written\n";
        const std::size_t length = std::min(text.size(), sizeof mapping.message);
        std::memcpy(mapping.message, text.data(), length);
        mapping.message_length.store(length);
        mapping.end.store(std::uintptr_t(start) + size);
        mapping.start.store(std::uintptr_t(start));
        return place;
    }
    return guarded_count;
}

void unguard_mapping(const void* start) {
    const std::lock_guard<std::mutex> lock(guarded_lock);
    for (guarded_mapping& mapping : guarded) {
        if (mapping.start.load() == std::uintptr_t(start)) mapping.start.store(0);
    }
}
#endif

const char* const too_large = "not read: larger than 1 GiB, the most a playlist may hold";

// The first bytes looked at before the rest is read: enough to tell text from binary data.
constexpr std::size_t probe_bytes = 65536;

// Answers the count of NUL bytes in `start` when they make it binary data rather than text (a
// stray NUL in a text is replaced where it stands); 0 otherwise. UTF-16 text, which begins
// with its byte-order mark, is made of NUL bytes in good part.
std::size_t binary_nul_count(std::string_view start) {
    if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF") return 0;
    const std::size_t nul = std::size_t(std::count(start.begin(), start.end(), '\0'));
    return nul * 8 > start.size() ? nul : 0;
}

// Reads up to `size` bytes from `descriptor` into `into`; answers the count, 0 at the end, or
// below 0 with errno set.
long long read_some(int descriptor, char* into, std::size_t size) {
#if defined(_WIN32)
    return _read(descriptor, into, unsigned(size < (std::size_t(1) << 30) ? size : std::size_t(1) << 30));
#else
    return ::read(descriptor, into, size);
#endif
}

}  // namespace

file_bytes::~file_bytes() {
#if !defined(_WIN32)
    if (mapping_ != nullptr) {
        unguard_mapping(mapping_);
        ::munmap(mapping_, size_);
    }
#endif
}

bool file_bytes::grow(std::size_t size) {
    if (size <= capacity_) return true;
    if (size > max_playlist_bytes + 1) return false;
    std::unique_ptr<char[]> larger(new (std::nothrow) char[size]);
    if (!larger) return false;
    if (size_ > 0) std::memcpy(larger.get(), storage_.get(), size_);
    storage_ = std::move(larger);
    capacity_ = size;
    return true;
}

bool file_bytes::read_to_end(int descriptor, std::string& problem) {
    for (;;) {
        // Room for one byte more than a regular file's size, so that its end is seen in the
        // next read rather than after growing.
        const std::size_t next = std::min(std::max<std::size_t>(65536, capacity_ * 2), max_playlist_bytes + 1);
        if (size_ == capacity_ && !grow(next)) {
            problem = "not read: out of memory";
            return false;
        }
        // The first bytes alone come first, so that binary data is refused before the rest.
        const std::size_t room = capacity_ - size_;
        const long long got = read_some(descriptor, storage_.get() + size_,
                                        size_ < probe_bytes ? std::min(room, probe_bytes - size_) : room);
        if (got < 0) {
            if (errno == EINTR) continue;
            problem = "read error: " + std::generic_category().message(errno);
            return false;
        }
        const bool probed = size_ >= probe_bytes;
        size_ += std::size_t(got);
        if (!probed && (size_ >= probe_bytes || got == 0)) {
            const std::string_view start(storage_.get(), std::min(size_, probe_bytes));
            if (const std::size_t nul = binary_nul_count(start)) {
                problem = "not read: binary data, not a playlist's text (" + std::to_string(nul) + " of its first " +
                          std::to_string(start.size()) + " bytes are NUL)";
                return false;
            }
        }
        if (got == 0) break;
        if (size_ > max_playlist_bytes) {
            problem = too_large;
            return false;
        }
    }
    bytes_ = std::string_view(storage_.get(), size_);
    return true;
}

void file_bytes::release_before(const char* position) {
#if defined(_WIN32)
    (void)position;
#else
    const char* base = mapping_ != nullptr ? static_cast<const char*>(mapping_) : storage_.get();
    if (base == nullptr || position < base + released_ || position > base + size_) return;
    // Only whole pages inside the storage: the allocator's bookkeeping lies outside it, and the
    // storage is not read again before it is freed. Pages of a mapping are only dropped.
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (std::uintptr_t(base + released_) + page - 1) & ~(page - 1);
    const std::uintptr_t end = std::uintptr_t(position) & ~(page - 1);
    // A few megabytes at a time, or the rest: a call for every page would cost more than it frees.
    const bool at_end = position == base + size_;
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
    const int descriptor = _wopen(fs::u8path(path).c_str(), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        problem = open_problem(errno);
        return false;
    }
    const bool read = (error || size == 0 || grow(std::size_t(size) + 1)) && read_to_end(descriptor, problem);
    if (!read && problem.empty()) problem = "not read: out of memory";
    _close(descriptor);
    return read;
}

bool file_bytes::load_standard_input(std::string& problem) {
    _setmode(_fileno(stdin), _O_BINARY);
    return read_to_end(_fileno(stdin), problem);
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
    // Mapped: the bytes stay in the system's cache, with no copy and no fresh memory to fill.
    if (size > 0 && map(descriptor, size, path, problem)) {
        ::close(descriptor);
        return true;
    }
    if (!problem.empty()) {
        ::close(descriptor);
        return false;
    }
    if (size > 0 && !grow(size + 1)) {
        ::close(descriptor);
        problem = "not read: out of memory";
        return false;
    }
    const bool read = read_to_end(descriptor, problem);
    ::close(descriptor);
    return read;
}

bool file_bytes::load_standard_input(std::string& problem) { return read_to_end(STDIN_FILENO, problem); }

bool file_bytes::map(int descriptor, std::size_t size, const std::string& path, std::string& problem) {
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapped == MAP_FAILED) return false;
    ::madvise(mapped, size, MADV_SEQUENTIAL);
    if (guard_mapping(mapped, size, path) == guarded_count) {
        ::munmap(mapped, size);
        return false;
    }
    const std::string_view start(static_cast<const char*>(mapped), std::min(size, probe_bytes));
    if (const std::size_t nul = binary_nul_count(start)) {
        unguard_mapping(mapped);
        ::munmap(mapped, size);
        problem = "not read: binary data, not a playlist's text (" + std::to_string(nul) + " of its first " +
                  std::to_string(start.size()) + " bytes are NUL)";
        return false;
    }
    mapping_ = mapped;
    size_ = size;
    bytes_ = std::string_view(static_cast<const char*>(mapped), size);
    return true;
}

#endif

}  // namespace vantory::player
