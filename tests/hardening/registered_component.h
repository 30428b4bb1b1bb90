#pragma once
// The component as the player's loader sees it, without loading a library: every factory of
// the component's service list registered with the player under its class id, in list order.
#include <cstdint>
#include <string>

#include "host/component/output_menu_commands.h"
#include "player/services/registry.h"

namespace vantory::testing {

struct registered_component {
    // The component's single menu-command object, as the registry answers it.
    output_menu_commands* menu = nullptr;

    // The index of the command "Playlist/Output/" + `format_name`, or -1 when there is none.
    int32_t command_index(const std::string& format_name) const;
};

// Hands `services` to the component's entry export and registers its factories after the
// services already there. The registry must outlive every use of the answer.
registered_component register_component(player::registry& services);

}  // namespace vantory::testing
