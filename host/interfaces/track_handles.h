#pragma once
// What the host knows of its tracks: a handle per playlist entry, its information, and the
// service that takes handles back.
//
// Binary contract (see kit/service.h): `track_handle` and `track_handle_service` derive singly
// from `service_base` (slots 0 to 2), then the operations in this slot order; `track_info` is
// a table without a base, from slot 0. Thiscall on 32-bit Windows. Nothing here throws.
//
// Threads: see host/interfaces/host_api.h.
#include <cstdint>

#include "vantory/kit/service.h"

namespace vantory {

// What the host knows of a track; valid between `lock_info` and `unlock_info`.
class track_info {
public:
    // Answers the length in seconds; 0, less, or not a number when unknown.
    // Thread: the one that holds the handle's info lock.
    virtual double get_length() const = 0;

protected:
    ~track_info() = default;
};
static_assert(sizeof(track_info) == sizeof(void*), "an interface is its table pointer only");

class track_handle : public service_base {
public:
    // Locks the track's information until `unlock_info`, on the same thread.
    // Thread: the host thread that runs the export.
    virtual void lock_info() = 0;
    // Answers the track's information, or null when the host has none; valid until
    // `unlock_info`. The argument is reserved and 0.
    // Thread: the one that called `lock_info`.
    virtual const track_info* get_info(int32_t reserved) = 0;
    // Ends the lock `lock_info` took.
    // Thread: the one that called `lock_info`.
    virtual void unlock_info() = 0;

protected:
    ~track_handle() = default;
};
static_assert(sizeof(track_handle) == sizeof(void*), "an interface is its table pointer only");

class track_handle_service : public service_base {
public:
    // Gives back one reference of each of the `count` handles of `handles`.
    // Thread: the host thread that runs the export.
    virtual void release_handles(track_handle* const* handles, int32_t count) = 0;

    static constexpr class_id id = {0x609D48C8, 0xC6A6, 0x4784, {0x8B, 0xBD, 0xFD, 0xD3, 0x2B, 0xF0, 0x74, 0x0E}};

protected:
    ~track_handle_service() = default;
};
static_assert(sizeof(track_handle_service) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
