/*
 * Answers the preferences queries with fixed values: string literals that stay valid while the
 * library is loaded, and null for objects.
 */
#include "host/component/output_preferences_page.h"

namespace vantory {

service_base* output_preferences_page::query(const class_id&) { return nullptr; }
void* output_preferences_page::create_page(void*) { return nullptr; }
const char* output_preferences_page::get_name() { return "Playlist Output"; }
const char* output_preferences_page::get_parent_node() { return "Components"; }

}  // namespace vantory
