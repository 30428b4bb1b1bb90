#pragma once
// The host's active playlist: its entries formatted as text, and their track handles, handed
// out into a list the component owns and selected by a mask the component gives.
//
// Binary contract (see kit/service.h): `playlist_service` derives singly from `service_base`
// (slots 0 to 2), then the operations in this slot order; `handle_list` and `selection_mask`
// are tables without a base, from slot 0. Thiscall on 32-bit Windows. Nothing here throws.
//
// Threads: see host/interfaces/host_api.h.
#include <cstdint>

#include "vantory/host/interfaces/track_handles.h"
#include "vantory/kit/service.h"
#include "vantory/kit/string_buffer.h"

namespace vantory {

class selection_mask;

// A list of track handles that the component owns and the host fills.
class handle_list {
public:
    // Answers how many handles the list holds.
    // Thread: the host, inside the `get_items` call it was handed to; then the component's.
    virtual int32_t get_count() const = 0;
    // Answers the handle at `index`, or null outside the list; the list keeps its reference.
    // Thread: the host, inside the `get_items` call it was handed to; then the component's.
    virtual track_handle* get_item(int32_t index) const = 0;
    // Removes the handle at `index` without releasing it; no effect outside the list.
    // Thread: the host, inside the `get_items` call it was handed to.
    virtual void remove_at(int32_t index) = 0;
    // Keeps only the handles whose index `mask` selects, without releasing the others.
    // Thread: the host, inside the `get_items` call it was handed to.
    virtual void keep_selected(const selection_mask& mask) = 0;
    // Inserts `item` at `index` (clamped to the count); the list takes over its reference.
    // Answers false when memory cannot be had (the reference is then not taken).
    // Thread: the host, inside the `get_items` call it was handed to.
    virtual bool insert_at(int32_t index, track_handle* item) = 0;

protected:
    ~handle_list() = default;
};
static_assert(sizeof(handle_list) == sizeof(void*), "an interface is its table pointer only");

// Which playlist entries an operation concerns.
class selection_mask {
public:
    // Answers whether entry `index` is selected.
    // Thread: the host, inside the `get_items` call it was handed to.
    virtual bool get(int32_t index) const = 0;
    // Answers the first index from `start` on, among the `count` that follow, whose selection
    // equals `value`, or `start` + `count` when none does.
    // Thread: the host, inside the `get_items` call it was handed to.
    virtual int32_t find(bool value, int32_t start, int32_t count) const = 0;

protected:
    ~selection_mask() = default;
};
static_assert(sizeof(selection_mask) == sizeof(void*), "an interface is its table pointer only");

class playlist_service : public service_base {
public:
    // Answers the active playlist's entry count.
    // Thread: the host thread that runs the export.
    virtual int32_t get_count() = 0;
    // Replaces `out` by entry `index` (0-based) formatted with the title-format `spec`, or with
    // the playlist's display format when `spec` is null. The text may hold tabs and colour-code
    // spans. Answers false, leaving `out` empty, when there is no such entry.
    // Thread: the host thread that runs the export.
    virtual bool format_entry(int32_t index, string_buffer& out, const char* spec, int32_t flags) = 0;
    // Appends to the empty `list` one handle per entry that `mask` selects, each holding one
    // reference for the list's owner.
    // Thread: the host thread that runs the export; it calls `list` and `mask` on it too.
    virtual void get_items(handle_list& list, const selection_mask& mask) = 0;

    static constexpr class_id id = {0x8CC36FD2, 0x9BC6, 0x46B9, {0xA7, 0x48, 0x15, 0x68, 0xDE, 0x4C, 0xD6, 0x02}};

protected:
    ~playlist_service() = default;
};
static_assert(sizeof(playlist_service) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
