#pragma once
// The host's messages to the user.
//
// Binary contract (see kit/service.h): single inheritance from `service_base` (slots 0 to 2),
// then the operation below; thiscall on 32-bit Windows. Nothing here throws.
//
// Threads: see host/interfaces/host_api.h.
#include <cstdint>

#include "vantory/kit/service.h"

namespace vantory {

class message_service : public service_base {
public:
    static constexpr int32_t severity_warning = 2;
    static constexpr int32_t severity_error = 3;
    // Shows `text` to the user; `source` names who says it.
    // Thread: the host thread that runs the export.
    virtual void show(int32_t severity, const char* text, const char* source) = 0;

    static constexpr class_id id = {0x056B51C7, 0xE78C, 0x4A4E, {0xB8, 0x4F, 0x6B, 0xFF, 0x3F, 0x8A, 0xB8, 0xF2}};

protected:
    ~message_service() = default;
};
static_assert(sizeof(message_service) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
