#include "player/services/local_file_system.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "player/files/file_writer.h"
#include "player/files/location.h"

namespace vantory::player {

namespace fs = std::filesystem;

namespace {

constexpr size_t write_buffer_size = 1 << 16;

std::string reason_line(const char* action, const std::string& path, const std::error_code& error) {
    return std::string("cannot ") + action + " \"" + path + "\": " + error.message();
}

// A local file, written through a buffer of its own into a `file_writer`, which puts it in
// place when it is released without a failure and abandons it otherwise.
class local_file final : public player_object<file_object> {
public:
    local_file(reference_ledger& ledger, late_failure_handler late_failure, failure_reason_handler reason,
               written_handler written)
        : player_object(ledger),
          late_failure_(std::move(late_failure)),
          reason_(std::move(reason)),
          written_(std::move(written)) {}

    bool open(const char* path, int32_t mode) override {
        if (mode != file_object::mode_write || tried_) return false;
        tried_ = true;
        try {
            path_ = path;
            buffer_.reset(new (std::nothrow) char[write_buffer_size]);
            if (!buffer_) {
                say_reason("create", std::make_error_code(std::errc::not_enough_memory));
                return false;
            }
            if (!writer_.open(native_path(path_))) {
                say_reason(writer_.failure().action, writer_.failure().error);
                return false;
            }
            is_open_ = true;
            return true;
        } catch (...) {
            // Short of memory: said as for any other failure to create the file.
            say_reason("create", std::make_error_code(std::errc::not_enough_memory));
            return false;
        }
    }

    bool write(const void* data, int32_t length) override {
        if (!is_open_ || failed_ || length < 0) return false;
        if (!buffered_write(static_cast<const char*>(data), size_t(length))) {
            failed_ = true;
            say_reason(writer_.failure().action, writer_.failure().error);
        }
        return !failed_;
    }

    // Whatever was written, the new file goes and the target keeps its old bytes. A file given
    // up on that had not failed was given up for want of memory (the component's only other
    // reason): that is the reason said before the component's message.
    void dispose() override {
        if (is_open_ && !failed_ && !abandoned_) say_reason("write", std::make_error_code(std::errc::not_enough_memory));
        abandoned_ = true;
    }

private:
    ~local_file() override { finish(); }

    bool buffered_write(const char* data, size_t length) {
        if (length <= write_buffer_size - buffered_) {
            std::memcpy(buffer_.get() + buffered_, data, length);
            buffered_ += length;
            return true;
        }
        if (!flush()) return false;
        if (length >= write_buffer_size) return writer_.write(data, length);
        std::memcpy(buffer_.get(), data, length);
        buffered_ = length;
        return true;
    }

    bool flush() {
        const size_t length = buffered_;
        buffered_ = 0;
        return length == 0 || writer_.write(buffer_.get(), length);
    }

    void finish() {
        if (!is_open_) return;
        is_open_ = false;
        if (abandoned_ || failed_) {
            writer_.discard();
            return;
        }
        if (flush() && writer_.commit()) {
            if (written_) written_();
            return;
        }
        try {
            say_reason(writer_.failure().action, writer_.failure().error);
            if (late_failure_) late_failure_(path_);
        } catch (...) {
        }
    }

    void say_reason(const char* action, const std::error_code& error) {
        try {
            if (reason_ && action) reason_(reason_line(action, path_, error));
        } catch (...) {
        }
    }

    late_failure_handler late_failure_;
    failure_reason_handler reason_;
    written_handler written_;
    file_writer writer_;
    std::unique_ptr<char[]> buffer_;
    size_t buffered_ = 0;
    std::string path_;
    bool tried_ = false;
    bool is_open_ = false;
    bool failed_ = false;
    bool abandoned_ = false;
};

// Standard output, borrowed: written through its stdio stream with a large buffer, flushed
// at release, never closed.
class stream_file final : public player_object<file_object> {
public:
    stream_file(reference_ledger& ledger, late_failure_handler late_failure, failure_reason_handler reason,
                written_handler written, std::FILE* stream)
        : player_object(ledger),
          late_failure_(std::move(late_failure)),
          reason_(std::move(reason)),
          written_(std::move(written)),
          stream_(stream) {}

    bool open(const char* path, int32_t mode) override {
        if (mode != file_object::mode_write || is_open_ || !stream_) return false;
        try {
            path_ = path;
        } catch (...) {
            return false;
        }
        // The buffer is our own: given none, glibc ignores the size and buffers a page.
        buffer_.reset(new (std::nothrow) char[write_buffer_size]);
        if (buffer_) std::setvbuf(stream_, buffer_.get(), _IOFBF, write_buffer_size);
        is_open_ = true;
        return true;
    }

    bool write(const void* data, int32_t length) override {
        if (!is_open_ || failed_ || length < 0) return false;
        errno = 0;
        if (length > 0 && std::fwrite(data, 1, size_t(length), stream_) != size_t(length)) {
            failed_ = true;
            say_reason(errno);
        }
        return !failed_;
    }

    // As for a local file.
    void dispose() override {
        if (is_open_ && !failed_ && !abandoned_) say_reason(ENOMEM);
        abandoned_ = true;
    }

private:
    ~stream_file() override {
        if (!is_open_) return;
        errno = 0;
        const bool flushed = std::fflush(stream_) == 0;
        const int error = errno;
        // The stream outlives this object: it must not keep a buffer that goes with it.
        std::setvbuf(stream_, nullptr, _IOFBF, BUFSIZ);
        if (flushed && !failed_ && !abandoned_ && written_) written_();
        if (flushed || failed_ || abandoned_) return;
        say_reason(error);
        try {
            if (late_failure_) late_failure_(path_);
        } catch (...) {
        }
    }

    void say_reason(int error) {
        try {
            if (reason_) reason_(std::string("cannot write to standard output: ") +
                                 std::generic_category().message(error ? error : EIO));
        } catch (...) {
        }
    }

    late_failure_handler late_failure_;
    failure_reason_handler reason_;
    written_handler written_;
    std::FILE* stream_;
    std::unique_ptr<char[]> buffer_;
    std::string path_;
    bool is_open_ = false;
    bool failed_ = false;
    bool abandoned_ = false;
};

}  // namespace

int32_t local_file_system::canonicalize(const char* path, string_buffer& out) {
    const std::string canonical = canonical_local_path(path);
    if (canonical.empty()) return 0;
    out.set(canonical.c_str(), int32_t(canonical.size()));
    return 1;
}

int32_t local_file_system::claims_path(const char* path) {
    try {
        const std::string text = path;
        if (text.empty() || text == "-") return 0;
        return is_url(text) && !is_file_url(text) ? 0 : 1;
    } catch (...) {
        return 0;
    }
}

// The handlers are copied into each file: short of memory that may throw, which must not
// reach the component.
file_object* local_file_system::create_file(const char*) {
    try {
        return (new local_file(ledger(), late_failure_, reason_, written_))->hand_out();
    } catch (...) {
        return nullptr;
    }
}

int32_t stream_file_system::claims_path(const char* path) { return std::strcmp(path, "-") == 0 ? 1 : 0; }

file_object* stream_file_system::create_file(const char*) {
    try {
        return (new stream_file(ledger(), late_failure_, reason_, written_, stream_))->hand_out();
    } catch (...) {
        return nullptr;
    }
}

}  // namespace vantory::player
