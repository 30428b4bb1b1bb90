#pragma once
// The host's main-menu command interface: a provider of commands that the host asks for their
// number, paths, display data and descriptions whenever it builds or uses its main menu, and
// calls to run the one the user picks.
//
// Binary contract (see kit/service.h): single inheritance from `service_base` (slots 0 to 2),
// the slots 3 to 17 in exactly this order, no virtual destructor, no overloaded virtual
// operation, only fixed-width integers, bool and pointers in signatures, thiscall on 32-bit
// Windows. `index` is a command's 0-based index below `get_item_count`. Out-texts,
// `display_name` and the `flags` word belong to the caller.
//
// Threads: the host calls every operation on the thread that builds or uses its main menu;
// a command runs to its end on that thread.
#include <cstdint>

#include "vantory/kit/service.h"
#include "vantory/kit/string_buffer.h"

namespace vantory {

class main_menu_commands : public service_base {
public:
    // Answers 1. The argument is ignored.
    virtual uint32_t get_kind(uint32_t reserved) = 0;
    // Answers 0.
    virtual uint32_t get_reserved() = 0;
    // Answers how many commands the provider offers now.
    virtual int32_t get_item_count() = 0;
    // Replaces `out` by the command's menu path, its levels separated by "/".
    virtual void get_item_path(int32_t index, string_buffer& out) = 0;
    // Answers what `get_display_info_ex` answers with the same arguments and an empty context.
    virtual bool get_display_info(int32_t index, uint32_t param, string_buffer& display_name,
                                  uint32_t* flags) = 0;
    // Does what `execute_ex` does with the same arguments and an empty context.
    virtual void execute(int32_t index, uint32_t param) = 0;
    // True: `out` holds the command's one-line description.
    virtual bool get_item_description(int32_t index, string_buffer& out) = 0;
    // Answers null. The argument is ignored.
    virtual service_base* get_item_object(uint32_t reserved) = 0;
    // True: `display_name` holds the name shown for the command and `*flags` its display flags
    // (`flag_marked`, `flag_inactive`). False: the command is not shown; both are left untouched.
    virtual bool get_display_info_ex(int32_t index, uint32_t param, string_buffer& display_name,
                                     uint32_t* flags, const char* context) = 0;
    // Runs the command on the calling thread and returns when it has finished.
    virtual void execute_ex(int32_t index, uint32_t param, const char* context) = 0;
    // Answers false. The arguments are ignored.
    virtual bool get_item_extra(uint32_t first, uint32_t second) = 0;
    // What the command does.
    virtual void run_export(int32_t index) = 0;
    virtual bool is_item_marked(int32_t index) = 0;
    virtual bool is_item_inactive(int32_t index) = 0;
    virtual bool is_item_visible(int32_t index) = 0;

    // The display flags of `get_display_info_ex`, or-ed together.
    static constexpr uint32_t flag_marked = 1;
    static constexpr uint32_t flag_inactive = 6;

    // The class the host registers providers under.
    static constexpr class_id id = {0x1C0802F7, 0xCF24, 0x49EF, {0xB9, 0x14, 0x8B, 0x98, 0x66, 0xF1, 0x97, 0x79}};
    // The view with the `_ex` operations, which a provider also answers in `query`.
    static constexpr class_id extended_id = {0x79D28AA9, 0x4E71, 0x4B9B, {0x98, 0xBA, 0x36, 0xDB, 0x16, 0x59, 0x3F, 0xDF}};

protected:
    ~main_menu_commands() = default;
};
static_assert(sizeof(main_menu_commands) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
