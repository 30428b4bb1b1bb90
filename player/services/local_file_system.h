#pragma once
// The player's file system services for real use: local files, and "-" for standard output.
//
// Local files claim plain paths and `file:` URLs; what counts as a URL, and how a `file:` URL
// becomes a path, is the rule of player/files/location.h, so `notes:v2.html` is a file of that name.
// A regular file is written as a new file that
// is put in place when released without error (see file_writer.h), so a failed or abandoned
// export leaves an earlier file of that name as it was; devices and pipes are written directly.
// Writes are buffered. A failure that shows only when the last bytes are flushed or the file is
// put in place (at release) goes to `late_failure`, unless a write already answered false or
// the file was disposed of. Every failure of the system is first told to `reason` in one line.
// `written` is called when a file is complete: put in place, or flushed to its end.
#include <cstdio>
#include <functional>
#include <string>

#include "host/interfaces/file_system_service.h"
#include "player/services/player_object.h"

namespace vantory::player {

// Called with the file's canonical path when a failure shows only at release.
using late_failure_handler = std::function<void(const std::string& path)>;
// Called with one line that gives the system's reason for a failure, before the failure is
// reported: `cannot create "/tmp/x/y.html": No such file or directory`.
using failure_reason_handler = std::function<void(const std::string& line)>;
// Called when a file is complete; needs no memory.
using written_handler = std::function<void()>;

class local_file_system final : public player_object<file_system_service> {
public:
    local_file_system(reference_ledger& ledger, late_failure_handler late_failure,
                      failure_reason_handler reason = nullptr, written_handler written = nullptr)
        : player_object(ledger),
          late_failure_(std::move(late_failure)),
          reason_(std::move(reason)),
          written_(std::move(written)) {}

    // Makes a plain path or `file:` URL absolute and clean, without following links.
    int32_t canonicalize(const char* path, string_buffer& out) override;
    // Claims plain paths and `file:` URLs; not "-" nor other URLs.
    int32_t claims_path(const char* path) override;
    file_object* create_file(const char* path) override;

private:
    late_failure_handler late_failure_;
    failure_reason_handler reason_;
    written_handler written_;
};

// Claims exactly "-" and writes to `stream` (standard output).
class stream_file_system final : public player_object<file_system_service> {
public:
    stream_file_system(reference_ledger& ledger, std::FILE* stream, late_failure_handler late_failure,
                       failure_reason_handler reason = nullptr, written_handler written = nullptr)
        : player_object(ledger),
          stream_(stream),
          late_failure_(std::move(late_failure)),
          reason_(std::move(reason)),
          written_(std::move(written)) {}

    int32_t canonicalize(const char*, string_buffer&) override { return 0; }
    int32_t claims_path(const char* path) override;
    file_object* create_file(const char* path) override;

private:
    std::FILE* stream_;
    late_failure_handler late_failure_;
    failure_reason_handler reason_;
    written_handler written_;
};

}  // namespace vantory::player
