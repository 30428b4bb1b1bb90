// The binary interface as a host built by another compiler meets it: each operation in its
// fixed slot, and a call through a raw table index, with the platform's convention for member
// functions, reaching the operation with its arguments intact.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "export/output_destination.h"
#include "export/output_format.h"
#include "host/interfaces/client_interface.h"
#include "host/interfaces/entry_export.h"
#include "host/interfaces/main_menu_commands.h"
#include "host/interfaces/preferences_node.h"
#include "host/interfaces/version_record.h"
#include "tests/support/component_fixture.h"

namespace vantory {
namespace {

// Answers the table slot of a virtual operation, or -1 for a plain member. Under the Itanium
// C++ ABI (GCC and Clang, on Linux and with MinGW) a pointer to a virtual member function
// holds 1 + the byte offset of its slot.
template <class Member>
int32_t slot_of(Member member) {
    // Mirrors the two words of such a pointer: the function word, then the adjustment applied to
    // `this`. The language offers no cast from a member pointer to an integer, so the bytes are
    // copied out.
    struct {
        std::uintptr_t function;
        std::ptrdiff_t adjustment;
    } raw;
    // Stops the build where member pointers have another size, since the copy below would then
    // read or leave out the wrong bytes. It compares sizes only, not the meaning of the words.
    static_assert(sizeof raw == sizeof member, "an Itanium pointer to member function");
    std::memcpy(&raw, &member, sizeof raw);
    // An odd function word marks a virtual operation. With 8-byte pointers slot 3 is stored as 1 +
    // 24 = 25, and (25 - 1) / 8 gives 3 again; with 4-byte pointers it is 13, and 12 / 4 gives 3.
    // No row below expects -1, so an operation that stops being virtual fails its row.
    return (raw.function & 1) != 0 ? int32_t((raw.function - 1) / sizeof(void*)) : -1;
}

// Pins the order in which virtual operations are declared: inserting, removing or swapping one
// shifts the slots after it, and a host compiled earlier would call the wrong operation. The three
// operations of service_base fill slots 0 to 2, so an interface built on it, such as
// output_format, begins its own at 3.
TEST(interface_slots, every_operation_keeps_its_slot) {
    using append_operation = void (string_buffer::*)(const char*, int32_t);
    // The cast to append_operation in the string_buffer rows selects `append` by its exact
    // signature, text and length, so the row stays tied to that form of the operation.
    const struct {
        const char* operation;
        int32_t slot;
        int32_t expected;
    } rows[] = {
        {"service_base::release", slot_of(&service_base::release), 0},
        {"service_base::add_ref", slot_of(&service_base::add_ref), 1},
        {"service_base::query", slot_of(&service_base::query), 2},

        {"string_buffer::get_text", slot_of(&string_buffer::get_text), 0},
        {"string_buffer::append", slot_of(static_cast<append_operation>(&string_buffer::append)), 1},
        {"string_buffer::set", slot_of(&string_buffer::set), 2},
        {"string_buffer::truncate", slot_of(&string_buffer::truncate), 3},
        {"string_buffer::get_length", slot_of(&string_buffer::get_length), 4},

        {"host_api::create_service", slot_of(&host_api::create_service), 0},
        {"host_api::service_count", slot_of(&host_api::service_count), 1},
        {"handle_list::get_count", slot_of(&handle_list::get_count), 0},
        {"handle_list::get_item", slot_of(&handle_list::get_item), 1},
        {"handle_list::remove_at", slot_of(&handle_list::remove_at), 2},
        {"handle_list::keep_selected", slot_of(&handle_list::keep_selected), 3},
        {"handle_list::insert_at", slot_of(&handle_list::insert_at), 4},
        {"selection_mask::get", slot_of(&selection_mask::get), 0},
        {"selection_mask::find", slot_of(&selection_mask::find), 1},
        {"track_info::get_length", slot_of(&track_info::get_length), 0},
        {"track_handle::lock_info", slot_of(&track_handle::lock_info), 3},
        {"track_handle::get_info", slot_of(&track_handle::get_info), 4},
        {"track_handle::unlock_info", slot_of(&track_handle::unlock_info), 5},
        {"track_handle_service::release_handles", slot_of(&track_handle_service::release_handles), 3},
        {"playlist_service::get_count", slot_of(&playlist_service::get_count), 3},
        {"playlist_service::format_entry", slot_of(&playlist_service::format_entry), 4},
        {"playlist_service::get_items", slot_of(&playlist_service::get_items), 5},
        {"file_object::open", slot_of(&file_object::open), 3},
        {"file_object::write", slot_of(&file_object::write), 4},
        {"file_object::dispose", slot_of(&file_object::dispose), 5},
        {"file_system_service::canonicalize", slot_of(&file_system_service::canonicalize), 3},
        {"file_system_service::claims_path", slot_of(&file_system_service::claims_path), 4},
        {"file_system_service::create_file", slot_of(&file_system_service::create_file), 5},
        {"message_service::show", slot_of(&message_service::show), 3},

        {"output_format::get_name", slot_of(&output_format::get_name), 3},
        {"output_format::get_description", slot_of(&output_format::get_description), 4},
        {"output_format::get_file_types", slot_of(&output_format::get_file_types), 5},
        {"output_format::get_default_format", slot_of(&output_format::get_default_format), 6},
        {"output_format::get_header", slot_of(&output_format::get_header), 7},
        {"output_format::get_footer", slot_of(&output_format::get_footer), 8},
        {"output_format::format_line", slot_of(&output_format::format_line), 9},
        {"output_destination::set_destination", slot_of(&output_destination::set_destination), 3},

        {"main_menu_commands::get_kind", slot_of(&main_menu_commands::get_kind), 3},
        {"main_menu_commands::get_reserved", slot_of(&main_menu_commands::get_reserved), 4},
        {"main_menu_commands::get_item_count", slot_of(&main_menu_commands::get_item_count), 5},
        {"main_menu_commands::get_item_path", slot_of(&main_menu_commands::get_item_path), 6},
        {"main_menu_commands::get_display_info", slot_of(&main_menu_commands::get_display_info), 7},
        {"main_menu_commands::execute", slot_of(&main_menu_commands::execute), 8},
        {"main_menu_commands::get_item_description", slot_of(&main_menu_commands::get_item_description), 9},
        {"main_menu_commands::get_item_object", slot_of(&main_menu_commands::get_item_object), 10},
        {"main_menu_commands::get_display_info_ex", slot_of(&main_menu_commands::get_display_info_ex), 11},
        {"main_menu_commands::execute_ex", slot_of(&main_menu_commands::execute_ex), 12},
        {"main_menu_commands::get_item_extra", slot_of(&main_menu_commands::get_item_extra), 13},
        {"main_menu_commands::run_export", slot_of(&main_menu_commands::run_export), 14},
        {"main_menu_commands::is_item_marked", slot_of(&main_menu_commands::is_item_marked), 15},
        {"main_menu_commands::is_item_inactive", slot_of(&main_menu_commands::is_item_inactive), 16},
        {"main_menu_commands::is_item_visible", slot_of(&main_menu_commands::is_item_visible), 17},

        {"version_record::get_module_file_name", slot_of(&version_record::get_module_file_name), 3},
        {"version_record::get_name", slot_of(&version_record::get_name), 4},
        {"version_record::get_version", slot_of(&version_record::get_version), 5},
        {"version_record::get_about", slot_of(&version_record::get_about), 6},
        {"preferences_node::create_page", slot_of(&preferences_node::create_page), 3},
        {"preferences_node::get_name", slot_of(&preferences_node::get_name), 4},
        {"preferences_node::get_parent_node", slot_of(&preferences_node::get_parent_node), 5},

        {"client_interface::get_client_version", slot_of(&client_interface::get_client_version), 0},
        {"client_interface::get_factory_list", slot_of(&client_interface::get_factory_list), 1},
        {"client_interface::write_configuration", slot_of(&client_interface::write_configuration), 2},
        {"client_interface::read_configuration", slot_of(&client_interface::read_configuration), 3},
        {"client_interface::notify", slot_of(&client_interface::notify), 4},
        {"client_interface::set_module_path", slot_of(&client_interface::set_module_path), 5},
        {"client_interface::set_init_flag", slot_of(&client_interface::set_init_flag), 6},
        {"config_writer::write", slot_of(&config_writer::write), 0},
        {"service_factory::create", slot_of(&service_factory::create), 0},
    };
    // An expectation rather than an assertion, so one run reports each slot that moved, by name.
    for (const auto& row : rows) EXPECT_EQ(row.slot, row.expected) << row.operation;
}

// Calls slot `slot` of `object`'s table as a host of any compiler does: a plain function
// pointer taken from the table, `this` passed by the convention for member functions.
template <class Result, class... Arguments>
Result call_slot(const void* object, int32_t slot, Arguments... arguments) {
#if defined(_WIN32) && defined(__i386__)
    // GCC applies thiscall to plain functions too (`this` in ECX), but warns that it does.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
    using function = Result(__attribute__((thiscall)) *)(const void*, Arguments...);
#pragma GCC diagnostic pop
#else
    using function = Result (*)(const void*, Arguments...);
#endif
    // The first word of the object is the address of its table. `object` must therefore point at
    // the interface itself, because a conversion to void pointer makes no further adjustment.
    const void* const* table = *static_cast<const void* const* const*>(object);
    function target;
    // Copies the address out of the table instead of casting a data pointer to a function pointer.
    std::memcpy(&target, &table[slot], sizeof target);
    // Nothing checks `Result` and `Arguments` against the real operation, so a call must spell
    // them as the interface declares them. Naming string_buffer* explicitly also converts a
    // growable_string pointer before it is passed, which a deduced type would not do.
    return target(object, arguments...);
}

// The base fixture supplies `host`, whose services the component receives and in which its
// factories are registered.
class raw_table_calls : public testing::component_fixture {};

// Goes the way a host does: fetch the client interface, walk its factories, create objects through
// slot 0 of a factory, then call those objects by number. The slot numbers are the ones pinned by
// the table test above, so a change there has to be repeated here.
TEST_F(raw_table_calls, reach_the_components_operations_with_their_arguments) {
    client_interface* client = ambrel_get_interface(&host.services(), 0);
    EXPECT_EQ(call_slot<int32_t>(client, 0), client_version);
    std::vector<service_factory*> factories;
    // The head of the list comes from raw slot 1; the rest is followed with get_next until it
    // answers null. The order found here matters, since the factories are picked by position
    // below.
    for (auto* factory = call_slot<service_factory*>(client, 1); factory; factory = factory->get_next()) {
        factories.push_back(factory);
        // The registered function keeps the bare factory pointer, so the factory must live as long
        // as the host may call it.
        host.services().add(factory->get_class_id(), [factory] { return factory->create(); });
    }
    // Must be an assertion: positions up to 3 are read from the vector below, and a shorter list
    // would be read past its end.
    ASSERT_EQ(factories.size(), 5u);  // version record, preferences, menu, Plain Text, HTML

    auto* version = call_slot<service_base*>(factories[0], 0);
    growable_string text;
    // Slot 5 is version_record::get_version, which answers through the buffer instead of a return
    // value.
    call_slot<void, string_buffer*>(version, 5, &text);
    EXPECT_STREQ(text.get_text(), "1.0.3");
    // The count reads 1 even after a release, unlike the output format further down, whose count
    // runs down to 0.
    EXPECT_EQ(call_slot<int32_t>(version, 0), 1);  // a single object's release

    auto* menu = call_slot<service_base*>(factories[2], 0);
    // The extra parentheses are needed because the preprocessor does not understand template
    // brackets and would split the macro's arguments at the comma between the types.
    EXPECT_EQ((call_slot<uint32_t, uint32_t>(menu, 3, 0xFFFFFFFFu)), 1u);
    EXPECT_EQ(call_slot<int32_t>(menu, 5), 2);
    // `text` still holds the version here, so the comparison also shows that the path replaces the
    // old content and is not added to it.
    call_slot<void, int32_t, string_buffer*>(menu, 6, 1, &text);
    EXPECT_STREQ(text.get_text(), "Playlist/Output/HTML");
    // Starts with all bits set, so the 0 expected afterwards can only come from the call writing
    // through the pointer.
    uint32_t flags = 0xFFFFFFFFu;
    // Mixes integers and pointers in one call, so an argument lost or shifted on the way would
    // show in the text or in the flags.
    EXPECT_TRUE((call_slot<bool, int32_t, uint32_t, string_buffer*, uint32_t*>(menu, 7, 0, 7u, &text, &flags)));
    EXPECT_STREQ(text.get_text(), "Plain Text");
    EXPECT_EQ(flags, 0u);
    // Slot 17 is the highest one in the table test, far enough along that a missing entry anywhere
    // before it would be noticed.
    EXPECT_TRUE((call_slot<bool, int32_t>(menu, 17, 1)));
    call_slot<int32_t>(menu, 0);

    auto* format = call_slot<service_base*>(factories[3], 0);
    // Two buffers with equal content: one goes through the raw slot, the other through an ordinary
    // virtual call. Comparing the results tests the passing of arguments without fixing the layout
    // of the line here.
    growable_string raw_line("Alpha - First\t1:01   "), line("Alpha - First\t1:01   ");
    call_slot<void, string_buffer*, int32_t, int32_t>(format, 9, &raw_line, 18, 30);
    // The direct call takes the buffer itself where the raw one passes its address, as a reference
    // travels as a pointer in this convention. The cast down holds because factory 3 creates an
    // output format.
    static_cast<output_format*>(format)->format_line(line, 18, 30);
    EXPECT_STREQ(raw_line.get_text(), line.get_text());
    // An answer of 2 means the object was created with a count of 1. The two releases then bring
    // it to 1 and 0, after which `format` must not be used.
    EXPECT_EQ(call_slot<int32_t>(format, 1), 2);  // add_ref of a per-request object
    EXPECT_EQ(call_slot<int32_t>(format, 0), 1);
    EXPECT_EQ(call_slot<int32_t>(format, 0), 0);

    // growable_string is called through its own table too, since components write into buffers
    // that the host supplies.
    growable_string kit_text;
    // Set takes three characters, leaving "abc"; append with length -1 takes its text up to the
    // terminator, giving "abcxyz"; truncate to 5 leaves "abcxy".
    call_slot<void, const char*, int32_t>(&kit_text, 2, "abcdef", 3);
    call_slot<void, const char*, int32_t>(&kit_text, 1, "xyz", -1);
    call_slot<void, int32_t>(&kit_text, 3, 5);
    EXPECT_EQ(call_slot<int32_t>(&kit_text, 4), 5);
    EXPECT_STREQ(call_slot<const char*>(&kit_text, 0), "abcxy");
}

}  // namespace
}  // namespace vantory
