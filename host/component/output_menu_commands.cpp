/*
 * Turns registered output formats into menu commands. An index from the host is looked up afresh
 * with find_output_format, the path is built from the format's name, and the display name is cut
 * from that path. The plain and the _ex variants share one implementation, and both ways of
 * executing end in the export run.
 */
#include "host/component/output_menu_commands.h"

#include "export/find_output_format.h"
#include "export/output_format.h"
#include "export/run_export.h"
#include "host/interfaces/host_access.h"

namespace vantory {

namespace {

const char* const menu_prefix = "Playlist/Output/";
const char* const no_context = "";

}  // namespace

service_base* output_menu_commands::query(const class_id& requested) {
    if (same_class(requested, main_menu_commands::extended_id) || same_class(requested, main_menu_commands::id)) {
        // The pointer handed out counts as a new reference, which the caller gives back with
        // release.
        add_ref();
        return this;
    }
    return nullptr;
}

uint32_t output_menu_commands::get_kind(uint32_t) { return 1; }
uint32_t output_menu_commands::get_reserved() { return 0; }

int32_t output_menu_commands::get_item_count() {
    host_api* host = current_host();
    return host ? host->service_count(output_format::id) : 0;
}

void output_menu_commands::get_item_path(int32_t index, string_buffer& out) {
    // Clearing comes first so that a missing format leaves an empty path, which
    // get_display_info_ex takes as its sign to answer false.
    out.clear();
    service_holder<output_format> format(find_output_format(index));
    if (!format) return;
    growable_string name;
    format->get_name(name);
    out.replace(menu_prefix);
    out.append(name.get_text(), name.get_length());
}

bool output_menu_commands::get_display_info(int32_t index, uint32_t param, string_buffer& display_name,
                                            uint32_t* flags) {
    return get_display_info_ex(index, param, display_name, flags, no_context);
}

void output_menu_commands::execute(int32_t index, uint32_t param) { execute_ex(index, param, no_context); }

bool output_menu_commands::get_item_description(int32_t index, string_buffer& out) {
    service_holder<output_format> format(find_output_format(index));
    return format && format->get_description(out);
}

service_base* output_menu_commands::get_item_object(uint32_t) { return nullptr; }

bool output_menu_commands::get_display_info_ex(int32_t index, uint32_t, string_buffer& display_name,
                                               uint32_t* flags, const char*) {
    if (!is_item_visible(index)) return false;
    // A local buffer is used because get_item_path clears its output at once; display_name must
    // stay untouched when the answer is false.
    growable_string path;
    get_item_path(index, path);
    // Every format's path carries the menu prefix, so an empty one means there is no format.
    if (path.is_empty()) return false;
    const int32_t last_slash = path.find_last_byte('/');
    // For "Playlist/Output/Text" the last slash is at 15, so the name starts at 16: "Text".
    display_name.replace(path.get_text() + last_slash + 1);
    uint32_t word = is_item_marked(index) ? flag_marked : 0u;
    if (is_item_inactive(index)) word |= flag_inactive;
    // The caller may pass null when it wants only the name.
    if (flags) *flags = word;
    return true;
}

void output_menu_commands::execute_ex(int32_t index, uint32_t, const char*) { run_export(index); }

bool output_menu_commands::get_item_extra(uint32_t, uint32_t) { return false; }

// The run works on this object's own list, which is what lines() exposes meanwhile.
void output_menu_commands::run_export(int32_t index) { vantory::run_export(index, lines_); }

bool output_menu_commands::is_item_marked(int32_t) { return false; }
bool output_menu_commands::is_item_inactive(int32_t) { return false; }
bool output_menu_commands::is_item_visible(int32_t) { return true; }

}  // namespace vantory
