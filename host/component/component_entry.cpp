// The component's static objects, its registration table and its entry export.
#include "formats/built_in_formats.h"
#include "host/component/component_client.h"
#include "host/component/component_version_record.h"
#include "host/interfaces/entry_export.h"
#include "host/interfaces/host_access.h"
#include "host/component/output_menu_commands.h"
#include "host/component/output_preferences_page.h"

namespace vantory {

namespace {

single_object_factory<component_version_record> version_factory(version_record::id);
single_object_factory<output_preferences_page> preferences_factory(preferences_node::id);
single_object_factory<output_menu_commands> menu_commands_factory(main_menu_commands::id);
function_factory<output_format, create_text_output_format> text_factory(output_format::id);
function_factory<output_format, create_html_output_format> html_factory(output_format::id);

// The host registers the services in this order, and the menu offers the formats in it.
service_factory* const registration_table[] = {
    &version_factory, &preferences_factory, &menu_commands_factory, &text_factory, &html_factory,
};
const factory_list factories(registration_table);

component_client client(factories);
uint32_t entry_value = 0;

}  // namespace

}  // namespace vantory

extern "C" vantory::client_interface* ambrel_get_interface(vantory::host_api* host, uint32_t value) {
    vantory::set_current_host(host);
    vantory::entry_value = value;
    return &vantory::client;
}
