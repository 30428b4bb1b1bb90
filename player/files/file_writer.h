#pragma once
// Writes a local file so that a failure, or a signal that ends the process, loses nothing.
//
// A regular file, new or old, is written as a new file in the folder of its final target
// (symbolic links followed, so the link stays a link) and put in place at `commit`: synced,
// renamed over the target, the folder synced. Until then the target keeps its old bytes. On
// Linux the new file has no name until `commit` (O_TMPFILE), so even SIGKILL leaves nothing
// behind; elsewhere it has a short name of its own that the signal handlers remove (see
// temporary_files.h), and that a later write to the folder removes when SIGKILL left it (see
// leftover_temporaries.h). A replaced file keeps its mode and, where the process may set them,
// its owner and group. A target that exists and is not a regular file (a device, a pipe,
// standard output through /proc/self/fd) is written in place and never renamed over.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace vantory::player {

// What failed, in the words of the message "cannot <action> "<path>": <reason>".
struct write_failure {
    const char* action = nullptr;  // "create", "write" or "replace"; null: nothing failed
    std::error_code error;         // the system's reason
};

class file_writer {
public:
    // `unnamed_files`: false makes every new file a named one, as where the system has no
    // unnamed files (for tests of that route).
    explicit file_writer(bool unnamed_files = true) : unnamed_files_(unnamed_files) {}
    // Discards a file that was not committed.
    ~file_writer() { discard(); }
    file_writer(const file_writer&) = delete;
    file_writer& operator=(const file_writer&) = delete;

    // Opens `path` for writing; answers false, with `failure()` set, when it cannot.
    bool open(const std::filesystem::path& path);
    // Writes all `length` bytes, unbuffered; answers false, with `failure()` set, when the
    // system takes fewer. Every later write and the commit then answer false.
    bool write(const char* data, size_t length);
    // Puts the new file in place (or closes a file written in place); answers false, with
    // `failure()` set and the new file discarded, when it cannot.
    bool commit();
    // Closes and removes the new file, leaving the target as it was. A file written in place
    // keeps what was written.
    void discard();

    const write_failure& failure() const { return failure_; }
    // True when the target is written in place rather than replaced.
    bool in_place() const { return in_place_; }

private:
    bool fail(const char* action, int error);  // an errno value
    bool fail(const char* action, std::error_code error);
    bool link_into_folder();

    bool unnamed_files_ = true;
    int descriptor_ = -1;
    bool in_place_ = false;
    bool replacing_ = false;          // the target existed as a regular file
    std::filesystem::path target_;    // the final target, links followed
    std::filesystem::path temporary_; // the new file's name; empty while it has none
    int temporary_slot_ = -1;         // its slot in the signal handlers' table
    std::uint64_t written_ = 0;            // bytes written to the new file
    std::uint64_t writeback_started_ = 0;  // bytes the disk has been asked to take so far
    write_failure failure_;
};

}  // namespace vantory::player
