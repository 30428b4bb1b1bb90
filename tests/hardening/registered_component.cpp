/*
 * Puts the component's factories into the player's registry and finds its menu commands there by
 * path, so that a test can run an export by its format's name. The menu object is itself fetched
 * from the registry, so the factories must be added first.
 */
#include "tests/hardening/registered_component.h"

#include "host/interfaces/entry_export.h"
#include "host/interfaces/main_menu_commands.h"
#include "kit/string_buffer.h"

namespace vantory::testing {

int32_t registered_component::command_index(const std::string& format_name) const {
    const std::string wanted = "Playlist/Output/" + format_name;
    for (int32_t index = 0; index < menu->get_item_count(); ++index) {
        growable_string path;
        menu->get_item_path(index, path);
        if (wanted == path.get_text()) return index;
    }
    return -1;
}

registered_component register_component(player::registry& services) {
    client_interface* client = ambrel_get_interface(&services, 0);
    for (service_factory* factory = client->get_factory_list(); factory; factory = factory->get_next()) {
        // The lambda keeps a bare pointer, so the factory must stay valid for as long as the
        // registry can call it.
        services.add(factory->get_class_id(), [factory] { return factory->create(); });
    }
    registered_component component;
    service_base* menu = services.create_service(main_menu_commands::id, 0);
    component.menu = static_cast<output_menu_commands*>(static_cast<main_menu_commands*>(menu));
    // A single object: it lives as long as the library, whatever its references.
    if (menu) menu->release();
    return component;
}

}  // namespace vantory::testing
