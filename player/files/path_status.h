#pragma once
// What a local path names, with links followed: its kind, why it cannot be told, and the
// identity (device and inode) that finds the same file or folder under another name.
#include <cstdint>
#include <string>

namespace vantory::player {

enum class path_kind {
    missing,  // nothing there, or a dangling link
    regular,  // a regular file
    folder,
    other,    // a device, FIFO or socket
    unknown,  // the system would not say (permission denied, name too long, ...)
};

struct path_status {
    path_kind kind = path_kind::unknown;
    // For `other`: what it is ("a character device", "a FIFO", ...); for `unknown`: the
    // system's reason ("Permission denied").
    std::string description;
    bool fifo = false;  // an `other` that is a FIFO (a named or an unnamed pipe)
    // Equal for two names of one file or folder while it exists. On Windows the device is 0
    // and `canonical` tells them apart.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::string canonical;
    std::uint64_t size = 0;  // for a `regular` file examined open: its size in bytes


    bool same_file(const path_status& other) const {
        return device == other.device && inode == other.inode && canonical == other.canonical;
    }
};

// Answers what the UTF-8 path `path` names, following links. Opens nothing.
path_status examine_path(const std::string& path);

#if !defined(_WIN32)
// Answers what `name` (a name without separators) in the folder open as `folder_descriptor`
// names, as examine_path does for the folder's path and the name joined: the system walks no
// path to the folder again.
path_status examine_path_at(int folder_descriptor, const std::string& name);
#endif

// Answers what the file open as `descriptor` (a descriptor of the C runtime) is, as
// examine_path does for a path; on Windows without `canonical`.
path_status examine_open_file(int descriptor);

// Answers whether `path` is a symbolic link (not followed). Opens nothing.
bool is_symbolic_link(const std::string& path);

}  // namespace vantory::player
