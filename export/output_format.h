#pragma once
// The contract between the export run and the output formats. Any component may register
// formats under `output_format::id`; the menu offers one command per format, in registry order.
#include <cstdint>

#include "vantory/kit/service.h"
#include "vantory/kit/string_buffer.h"

namespace vantory {

// Binary contract (see kit/service.h), shared by every format of every component: single
// inheritance from `service_base` (slots 0 to 2), then the operations below in this slot order
// (3 to 9), no virtual destructor, thiscall on 32-bit Windows.
// Operations that give text replace the buffer's whole text; an operation that answers false
// leaves the buffer untouched and the caller ignores it.
// Threads: the operations below are called on the host thread that runs the menu or the export
// run; `add_ref` and `release` may come from any thread (a format's count is atomic).
class output_format : public service_base {
public:
    // The buffer receives the format's name; its menu command is "Playlist/Output/" + name.
    virtual void get_name(string_buffer& out) = 0;
    // True: the buffer holds a one-line description shown for the menu command.
    virtual bool get_description(string_buffer& out) = 0;
    // The buffer receives the save dialog's filter: label|patterns pairs, patterns split by ";".
    virtual void get_file_types(string_buffer& out) = 0;
    // True: the buffer holds the title-format spec for every entry; false: the entries are
    // formatted with the playlist's own display format. Called once the file is open.
    virtual bool get_default_format(string_buffer& out) = 0;
    // True: the buffer holds the text written before the first line. Called once every entry
    // has been formatted and measured.
    virtual bool get_header(string_buffer& out) = 0;
    // True: the buffer holds the text written after the last line. Called last.
    virtual bool get_footer(string_buffer& out) = 0;
    // Rewrites `line` in place into the exact bytes written for it, line end included.
    // `width` is the line's visible width, `widest` the largest over the export (never < 0).
    virtual void format_line(string_buffer& line, int32_t width, int32_t widest) = 0;

    static constexpr class_id id = {0x67F3F73C, 0x7033, 0x4347, {0x96, 0xFB, 0xA4, 0xC6, 0xD6, 0xAA, 0xFD, 0x22}};

protected:
    ~output_format() = default;
};
static_assert(sizeof(output_format) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
