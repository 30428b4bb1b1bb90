/*
 * Answers the host's version queries from literals written here, except the module file name,
 * which is fetched at each call. Query offers no further interface, so it answers null.
 */
#include "host/component_version_record.h"

#include "host/host_access.h"

namespace vantory {

service_base* component_version_record::query(const class_id&) { return nullptr; }

void component_version_record::get_module_file_name(string_buffer& out) { out.replace(component_file_name()); }
void component_version_record::get_name(string_buffer& out) { out.replace("Vantory"); }
void component_version_record::get_version(string_buffer& out) { out.replace("1.0.3"); }
void component_version_record::get_about(string_buffer& out) {
    out.replace("Output the current playlist in various formats.");
}

}  // namespace vantory
