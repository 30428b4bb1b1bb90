/*
 * Writes output so that a regular target is replaced only by a complete file: the bytes go to a
 * temporary file beside it, which takes the target's name once it has closed without error. The
 * order is create_file(), open(), write() as often as needed, then destruction, which commits;
 * dispose() beforehand turns that commit into a removal. Devices and pipes are written in place,
 * and a borrowed stream is flushed but left open. Both file systems hand out the same file class
 * and divide paths between them through claims_path().
 */
#include "player/local_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "player/location.h"

namespace vantory::player {

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
// "\\server\share\..." and "\\?\C:\..." are absolute already. The standard library here does
// not see them so, and would make them relative to the current drive.
bool is_unc_path(const std::string& path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    // Two leading separators of either kind and at least one character more: "//server/share"
    // passes, "//" alone and "C:/a" do not.
    return path.size() > 2 && separator(path[0]) && separator(path[1]);
}
#endif

// Atomic, so that files opened at once on different threads get different numbers.
std::atomic<unsigned> temporary_counter{0};

// Opens a new file for writing that did not exist before; answers null on failure.
std::FILE* create_exclusive(const fs::path& path) {
#if defined(_WIN32)
    const int descriptor = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    return descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
#else
    // O_EXCL makes the check for an existing file and the creation one step, so a file already
    // there is never truncated.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* stream = fdopen(descriptor, "wb");
    // A failed fdopen leaves the descriptor with the caller, so it has to be closed here.
    if (!stream) ::close(descriptor);
    return stream;
#endif
}

std::FILE* open_truncating(const fs::path& path) {
#if defined(_WIN32)
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

constexpr size_t write_buffer_size = 1 << 16;

// A file written through a stdio stream with a large buffer.
class stream_file final : public player_object<file_object> {
public:
    stream_file(reference_ledger& ledger, late_failure_handler late_failure, std::FILE* borrowed)
        : player_object(ledger), late_failure_(std::move(late_failure)), stream_(borrowed), borrowed_(borrowed != nullptr) {}

    bool open(const char* path, int32_t mode) override {
        // An owned stream is opened once: a second open() would lose the first stream and its
        // temporary file.
        if (mode != 3 || (stream_ && !borrowed_)) return false;
        if (borrowed_) return stream_ != nullptr;
        try {
            path_ = path;
            target_ = native_path(path_);
            std::error_code error;
            // A missing target is no exception here: its status says "not found", and the code
            // below goes on to create it.
            const fs::file_status status = fs::status(target_, error);
            if (fs::is_directory(status)) return false;
            const fs::path parent = target_.parent_path();
            // A bare name such as "a.flac" has an empty parent, meaning the current folder, which
            // needs no check.
            if (!parent.empty() && !fs::is_directory(parent, error)) return false;
            if (fs::exists(status) && !fs::is_regular_file(status)) {
                stream_ = open_truncating(target_);  // a device or a pipe: written directly
            } else {
                // Prove the target may be written before working beside it.
                if (fs::exists(status) && !writable(target_)) return false;
                // Target "a.flac" gives "a.flac.vantory-1.tmp" for number 1. Being in the same
                // folder, it can be renamed without crossing file systems. A name already taken
                // moves on to the next number; another error would only repeat, so it ends the
                // loop.
                for (int attempt = 0; attempt < 100 && !stream_; ++attempt) {
                    temporary_ = target_;
                    temporary_ += native_path(".vantory-" + std::to_string(++temporary_counter) + ".tmp");
                    stream_ = create_exclusive(temporary_);
                    if (!stream_ && errno != EEXIST) break;
                }
                // finish() renames whatever temporary_ names, so it must stay empty unless that
                // file was created.
                if (!stream_) temporary_.clear();
                else if (fs::exists(status)) fs::permissions(temporary_, status.permissions(), error);
            }
            // The buffer is our own: given none, glibc ignores the size and buffers a page.
            buffer_.reset(stream_ ? new (std::nothrow) char[write_buffer_size] : nullptr);
            // setvbuf must come before the first write. If the allocation failed, the null buffer
            // leaves the library to provide its own.
            if (stream_) std::setvbuf(stream_, buffer_.get(), _IOFBF, write_buffer_size);
            return stream_ != nullptr;
        } catch (...) {
            return false;
        }
    }

    bool write(const void* data, int32_t length) override {
        if (!stream_ || failed_ || length < 0) return false;
        // A short write marks the file failed for good: later calls answer false, and finish()
        // discards the temporary file.
        if (length > 0 && std::fwrite(data, 1, size_t(length), stream_) != size_t(length)) failed_ = true;
        return !failed_;
    }

    void dispose() override { abandoned_ = true; }

private:
    ~stream_file() override { finish(); }

    // Renaming over a file needs rights on the folder, not on the file, so without this check a
    // read-only target could be replaced.
    static bool writable(const fs::path& path) {
#if defined(_WIN32)
        return _waccess(path.c_str(), 2) == 0;
#else
        return ::access(path.c_str(), W_OK) == 0;
#endif
    }

    void finish() {
        if (!stream_) return;
        // The caller has already seen a failed write() answer false; only errors first met while
        // flushing, closing or renaming go to the late failure handler.
        const bool failed_before = failed_;
        bool ok = !failed_ && !abandoned_;
        if (borrowed_) {
            if (std::fflush(stream_) != 0) ok = false;
        } else if (std::fclose(stream_) != 0) {
            ok = false;
        }
        stream_ = nullptr;
        try {
            std::error_code error;
            if (!temporary_.empty()) {
                if (ok) {
                    fs::rename(temporary_, target_, error);
                    if (error) ok = false;
                }
                // Reached after a failed write, close or rename and after dispose(); an existing
                // target keeps its old contents.
                if (!ok) fs::remove(temporary_, error);
            }
            if (!ok && !failed_before && !abandoned_ && late_failure_) late_failure_(path_);
        } catch (...) {
        }
    }

    late_failure_handler late_failure_;
    std::FILE* stream_;
    bool borrowed_;
    std::unique_ptr<char[]> buffer_;  // the stream's buffer; outlives it, as finish() closes it first
    std::string path_;
    fs::path target_;
    fs::path temporary_;
    bool failed_ = false;
    bool abandoned_ = false;
};

}  // namespace

// Answers an absolute path, or an empty string for what is not a local path or cannot be resolved.
// The file need not exist, and links are not followed: in /home, "music/../a.flac" becomes
// "/home/a.flac" by text alone.
std::string canonical_local_path(const std::string& path) {
    try {
        std::string plain = path;
        if (is_file_url(path)) {
            location_base here;
            here.folder = absolute_clean_path(".");
            resolved_location place = resolve_location(path, here);
            if (!place.ok || place.is_url) return {};
            plain = std::move(place.resolved);
        } else if (is_url(path) || path.empty() || path == "-") {
            return {};
        }
#if defined(_WIN32)
        if (is_unc_path(plain)) return plain;
#endif
        fs::path native = native_path(plain);
        std::error_code error;
        if (!native.is_absolute()) native = fs::absolute(native, error);
        if (error) return {};
        return utf8_text_of(native.lexically_normal());
    } catch (...) {
        return {};
    }
}

int32_t local_file_system::canonicalize(const char* path, string_buffer& out) {
    const std::string canonical = canonical_local_path(path);
    if (canonical.empty()) return 0;
    out.set(canonical.c_str(), int32_t(canonical.size()));
    return 1;
}

// Decides from the text alone, without looking at the disk: "a.flac" and file URLs give 1, while
// "-", an empty path and other URLs give 0.
int32_t local_file_system::claims_path(const char* path) {
    try {
        const std::string text = path;
        if (text.empty() || text == "-") return 0;
        return is_url(text) && !is_file_url(text) ? 0 : 1;
    } catch (...) {
        return 0;
    }
}

// The path is not used here; the file learns it in open(). The null stream makes it open and own
// one.
file_object* local_file_system::create_file(const char*) {
    auto* file = new (std::nothrow) stream_file(ledger(), late_failure_, nullptr);
    return file ? file->hand_out() : nullptr;
}

int32_t stream_file_system::claims_path(const char* path) { return std::strcmp(path, "-") == 0 ? 1 : 0; }

file_object* stream_file_system::create_file(const char*) {
    // Every file made here borrows the same stream, so their output follows on in it and none of
    // them closes it.
    auto* file = new (std::nothrow) stream_file(ledger(), late_failure_, stream_);
    return file ? file->hand_out() : nullptr;
}

}  // namespace vantory::player
