#pragma once
// What the component sees of the host: the service registry and the host services it calls.
// The component's own access to them is host/host_access.h.
//
// Binary contract (see kit/service.h): single inheritance from `service_base` (slots 0 to 2),
// then the operations in this slot order; `host_api`, `handle_list`, `selection_mask` and
// `track_info` are tables without a base, from slot 0. No virtual destructor, no overloaded
// virtual operation, only fixed-width integers, bool, double and pointers in signatures, class
// ids of 16 bytes, thiscall on 32-bit Windows. Nothing here throws.
#include <cstdint>

#include "kit/service.h"
#include "kit/string_buffer.h"

namespace vantory {

// The host's service registry, handed to the entry export. Not a service object itself.
class host_api {
public:
    // Answers the n-th service of class `id` as a new reference, or null past the last.
    virtual service_base* create_service(const class_id& id, int32_t n) = 0;
    // Answers how many services of class `id` the registry knows.
    virtual int32_t service_count(const class_id& id) = 0;

protected:
    ~host_api() = default;
};
static_assert(sizeof(host_api) == sizeof(void*), "an interface is its table pointer only");

class track_handle;
class selection_mask;

// A list of track handles that the component owns and the host fills.
class handle_list {
public:
    virtual int32_t get_count() const = 0;
    // Answers the handle at `index`, or null outside the list; the list keeps its reference.
    virtual track_handle* get_item(int32_t index) const = 0;
    // Removes the handle at `index` without releasing it; no effect outside the list.
    virtual void remove_at(int32_t index) = 0;
    // Keeps only the handles whose index `mask` selects, without releasing the others.
    virtual void keep_selected(const selection_mask& mask) = 0;
    // Inserts `item` at `index` (clamped to the count); the list takes over its reference.
    // Answers false when memory cannot be had (the reference is then not taken).
    virtual bool insert_at(int32_t index, track_handle* item) = 0;

protected:
    ~handle_list() = default;
};
static_assert(sizeof(handle_list) == sizeof(void*), "an interface is its table pointer only");

// Which playlist entries an operation concerns.
class selection_mask {
public:
    // Answers whether entry `index` is selected.
    virtual bool get(int32_t index) const = 0;
    // Answers the first index from `start` on, among the `count` that follow, whose selection
    // equals `value`, or `start` + `count` when none does.
    virtual int32_t find(bool value, int32_t start, int32_t count) const = 0;

protected:
    ~selection_mask() = default;
};
static_assert(sizeof(selection_mask) == sizeof(void*), "an interface is its table pointer only");

// What the host knows of a track; valid between `lock_info` and `unlock_info`.
class track_info {
public:
    // Answers the length in seconds; 0, less, or not a number when unknown.
    virtual double get_length() const = 0;

protected:
    ~track_info() = default;
};
static_assert(sizeof(track_info) == sizeof(void*), "an interface is its table pointer only");

class track_handle : public service_base {
public:
    virtual void lock_info() = 0;
    // Answers the track's information, or null when the host has none; valid until
    // `unlock_info`. The argument is reserved and 0.
    virtual const track_info* get_info(int32_t reserved) = 0;
    virtual void unlock_info() = 0;

protected:
    ~track_handle() = default;
};
static_assert(sizeof(track_handle) == sizeof(void*), "an interface is its table pointer only");

class track_handle_service : public service_base {
public:
    // Gives back one reference of each of the `count` handles of `handles`.
    virtual void release_handles(track_handle* const* handles, int32_t count) = 0;

    static constexpr class_id id = {0x609D48C8, 0xC6A6, 0x4784, {0x8B, 0xBD, 0xFD, 0xD3, 0x2B, 0xF0, 0x74, 0x0E}};

protected:
    ~track_handle_service() = default;
};
static_assert(sizeof(track_handle_service) == sizeof(void*), "an interface is its table pointer only");

class playlist_service : public service_base {
public:
    // Answers the active playlist's entry count.
    virtual int32_t get_count() = 0;
    // Replaces `out` by entry `index` (0-based) formatted with the title-format `spec`, or with
    // the playlist's display format when `spec` is null. The text may hold tabs and colour-code
    // spans. Answers false, leaving `out` empty, when there is no such entry.
    virtual bool format_entry(int32_t index, string_buffer& out, const char* spec, int32_t flags) = 0;
    // Appends to the empty `list` one handle per entry that `mask` selects, each holding one
    // reference for the list's owner.
    virtual void get_items(handle_list& list, const selection_mask& mask) = 0;

    static constexpr class_id id = {0x8CC36FD2, 0x9BC6, 0x46B9, {0xA7, 0x48, 0x15, 0x68, 0xDE, 0x4C, 0xD6, 0x02}};

protected:
    ~playlist_service() = default;
};
static_assert(sizeof(playlist_service) == sizeof(void*), "an interface is its table pointer only");

// An open file of a file system service.
class file_object : public service_base {
public:
    // The mode of `open` that creates the file, or empties it when it exists, for writing.
    static constexpr int32_t mode_write = 3;

    // Opens `path` in `mode` (`mode_write`). Answers whether it did.
    virtual bool open(const char* path, int32_t mode) = 0;
    // Writes `length` bytes. Answers false when they were not all taken (disk full, I/O
    // error); every later write then answers false too.
    virtual bool write(const void* data, int32_t length) = 0;
    // Abandons the file: after a failed open, or when a run fails once the file is open, so that
    // nothing written is committed where the file system can help it (an earlier file of that
    // name stays as it was). `release` follows as for any object.
    virtual void dispose() = 0;

protected:
    ~file_object() = default;
};
static_assert(sizeof(file_object) == sizeof(void*), "an interface is its table pointer only");

class file_system_service : public service_base {
public:
    // Writes the canonical form of `path` into `out` and answers non-zero, or answers 0.
    virtual int32_t canonicalize(const char* path, string_buffer& out) = 0;
    // Answers non-zero when this service handles `path`.
    virtual int32_t claims_path(const char* path) = 0;
    // Answers a new, unopened file object for `path`, or null.
    virtual file_object* create_file(const char* path) = 0;

    static constexpr class_id id = {0x2FBCE1E5, 0x902E, 0x49E0, {0xB9, 0xCF, 0xCE, 0x0F, 0xBA, 0x76, 0x53, 0x48}};

protected:
    ~file_system_service() = default;
};
static_assert(sizeof(file_system_service) == sizeof(void*), "an interface is its table pointer only");

class message_service : public service_base {
public:
    static constexpr int32_t severity_error = 3;
    // Shows `text` to the user; `source` names who says it.
    virtual void show(int32_t severity, const char* text, const char* source) = 0;

    static constexpr class_id id = {0x056B51C7, 0xE78C, 0x4A4E, {0xB8, 0x4F, 0x6B, 0xFF, 0x3F, 0x8A, 0xB8, 0xF2}};

protected:
    ~message_service() = default;
};
static_assert(sizeof(message_service) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
