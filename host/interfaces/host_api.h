#pragma once
// The host's service registry, handed to the entry export.
//
// Binary contract (see kit/service.h): a table without a base, from slot 0; thiscall on
// 32-bit Windows. Nothing here throws.
//
// Threads: the component starts none. It calls the host only on the host thread that has
// called into it (the entry export, a menu operation, the export run a menu command starts),
// and returns before that call does.
#include <cstdint>

#include "vantory/kit/service.h"

namespace vantory {

// Not a service object itself: it has no reference count and lives as long as the host.
class host_api {
public:
    // Answers the n-th service of class `id` as a new reference, or null past the last.
    // Thread: the host thread that called into the component.
    virtual service_base* create_service(const class_id& id, int32_t n) = 0;
    // Answers how many services of class `id` the registry knows.
    // Thread: the host thread that called into the component.
    virtual int32_t service_count(const class_id& id) = 0;

protected:
    ~host_api() = default;
};
static_assert(sizeof(host_api) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
