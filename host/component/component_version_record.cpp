/*
 * Answers the host's version queries by copying shared constants into its buffers.
 */
#include "host/component/component_version_record.h"

#include "host/component_version.h"
#include "host/interfaces/host_access.h"

namespace vantory {

service_base* component_version_record::query(const class_id&) { return nullptr; }

// The file name is asked for at each call, so one handed over after this object was made still
// shows.
void component_version_record::get_module_file_name(string_buffer& out) { out.replace(component_file_name()); }
void component_version_record::get_name(string_buffer& out) { out.replace(component_name); }
void component_version_record::get_version(string_buffer& out) { out.replace(component_version); }
void component_version_record::get_about(string_buffer& out) { out.replace(component_about); }

}  // namespace vantory
