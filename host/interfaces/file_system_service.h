#pragma once
// The host's file systems: each service canonicalizes and claims the paths it handles and
// makes the file objects the component writes.
//
// Binary contract (see kit/service.h): single inheritance from `service_base` (slots 0 to 2),
// then the operations in this slot order; thiscall on 32-bit Windows. Nothing here throws.
//
// Threads: see host/interfaces/host_api.h.
#include <cstdint>

#include "vantory/kit/service.h"
#include "vantory/kit/string_buffer.h"

namespace vantory {

// An open file of a file system service.
class file_object : public service_base {
public:
    // The mode of `open` that creates the file, or empties it when it exists, for writing.
    static constexpr int32_t mode_write = 3;

    // Opens `path` in `mode` (`mode_write`). Answers whether it did.
    // Thread: the host thread that runs the export.
    virtual bool open(const char* path, int32_t mode) = 0;
    // Writes `length` bytes. Answers false when they were not all taken (disk full, I/O
    // error); every later write then answers false too.
    // Thread: the host thread that runs the export.
    virtual bool write(const void* data, int32_t length) = 0;
    // Abandons the file: after a failed open, or when a run fails once the file is open, so that
    // nothing written is committed where the file system can help it (an earlier file of that
    // name stays as it was). `release` follows as for any object.
    // Thread: the host thread that runs the export.
    virtual void dispose() = 0;

protected:
    ~file_object() = default;
};
static_assert(sizeof(file_object) == sizeof(void*), "an interface is its table pointer only");

class file_system_service : public service_base {
public:
    // Writes the canonical form of `path` into `out` and answers non-zero, or answers 0.
    // Thread: the host thread that runs the export.
    virtual int32_t canonicalize(const char* path, string_buffer& out) = 0;
    // Answers non-zero when this service handles `path`.
    // Thread: the host thread that runs the export.
    virtual int32_t claims_path(const char* path) = 0;
    // Answers a new, unopened file object for `path`, or null.
    // Thread: the host thread that runs the export.
    virtual file_object* create_file(const char* path) = 0;

    static constexpr class_id id = {0x2FBCE1E5, 0x902E, 0x49E0, {0xB9, 0xCF, 0xCE, 0x0F, 0xBA, 0x76, 0x53, 0x48}};

protected:
    ~file_system_service() = default;
};
static_assert(sizeof(file_system_service) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
