#pragma once
// The whole of a playlist file in memory, for a reader, read with as few calls as its size allows.
#include <cstddef>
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

    // Reads all of the file `path` (UTF-8); pipes and devices are read to their end.
    // Answers false, with `problem` set ("cannot open: <reason>", "read error: <reason>" or
    // one about the size limit), when it cannot. Call once.
    bool load(const std::string& path, std::string& problem);
    // Reads all of standard input, as bytes; answers as load() does. Call once.
    bool load_standard_input(std::string& problem);

    // The bytes loaded; valid while this object lives.
    std::string_view bytes() const { return bytes_; }

private:
    std::string read_;
    std::string_view bytes_;
};

}  // namespace vantory::player
