#pragma once
// The whole of a playlist file in memory, for a reader: a regular file mapped, anything else read
// with as few calls as its size allows.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vantory::player {

// The most a playlist may hold: past it reading stops with an error, so that an endless
// input (a link to /dev/zero) cannot take all memory.
inline constexpr std::size_t max_playlist_bytes = std::size_t(1) << 30;

class file_bytes {
public:
    file_bytes() = default;
    file_bytes(const file_bytes&) = delete;
    file_bytes& operator=(const file_bytes&) = delete;
    ~file_bytes();

    // Reads all of the file `path` (UTF-8): a regular file is mapped (on Windows, read); pipes
    // and devices are read to their end. A mapped file that another program cuts short while
    // it is read ends the process with a message and exit status 1, never with a crash.
    // Answers false, with `problem` set ("cannot open: <reason>", "read error: <reason>", one
    // about the size limit, or one about binary data), when it cannot. Bytes that begin with
    // more than one NUL in eight (and no UTF-16 byte-order mark) are binary data, refused once
    // the first 64 KiB are read. Call once.
    bool load(const std::string& path, std::string& problem);
    // Reads all of standard input, as bytes; answers as load() does. Call once.
    bool load_standard_input(std::string& problem);

    // The bytes loaded; valid while this object lives.
    std::string_view bytes() const { return bytes_; }

    // Gives the memory of the bytes before `position` (within bytes()) back to the system, a
    // whole page at a time, where the system allows it: a reader that has read past them
    // never looks at them again. They may read as zeros afterwards.
    void release_before(const char* position);

private:
    // Room for `size` bytes at least, keeping the `size_` read so far; false past the limit
    // or when memory cannot be had.
    bool grow(std::size_t size);
    // Reads from `descriptor` to its end, straight into the storage.
    bool read_to_end(int descriptor, std::string& problem);
    // Maps the `size` bytes of the regular file `path` open as `descriptor`; false with
    // `problem` set for binary data, false alone when the system will not map it (the file is
    // then read instead).
    bool map(int descriptor, std::size_t size, const std::string& path, std::string& problem);

    std::unique_ptr<char[]> storage_;  // not zeroed: every byte shown has been read into it
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::string_view bytes_;
    std::size_t released_ = 0;  // bytes before this offset may have been given back
    void* mapping_ = nullptr;     // the mapped file, when it is mapped rather than read
};

}  // namespace vantory::player
