#pragma once
// What a format may learn of the file it writes: a format that writes locations answers this
// view from `query(output_destination::id)` (with one more reference, as any query), and the
// export run then tells it where the file goes, before `get_default_format`. A format that
// does not answer it is not told; the run works the same.
#include <cstdint>

#include "vantory/kit/service.h"

namespace vantory {

// Binary contract (see kit/service.h): single inheritance from `service_base` (slots 0 to 2),
// then `set_destination` (slot 3); no virtual destructor.
class output_destination : public service_base {
public:
    // `path`: the file being written, as the host's file system named it: for a local file
    // absolute and clean (UTF-8, "/" separators; "\" on Windows); any other form (standard
    // output's "-") names no folder. Valid for the call only.
    virtual void set_destination(const char* path) = 0;

    static constexpr class_id id = {0x5B0E2C71, 0x4D1A, 0x4F83, {0x9E, 0x27, 0x6C, 0x3B, 0xA8, 0x15, 0xD4, 0x90}};

protected:
    ~output_destination() = default;
};
static_assert(sizeof(output_destination) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
