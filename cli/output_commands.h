#pragma once
// The menu commands that the loaded components offer, as the command lists and runs them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host_services.h"

namespace vantory::cli {

struct output_command {
    int32_t provider = 0;  // which menu-command service, in registry order
    int32_t index = 0;     // the command's index within it
    std::string path;      // "Playlist/Output/HTML"
    std::string shown_name;
    std::string description;
};

// Every command of every menu-command service of `host`, in registry order.
std::vector<output_command> list_output_commands(host_api& host);

// The command whose shown name equals `name` without regard to ASCII case, or whose 0-based
// position in `commands` is `name`; no value when there is none.
std::optional<output_command> find_output_command(const std::vector<output_command>& commands, const std::string& name);

// Runs `command` on the calling thread.
void execute_output_command(host_api& host, const output_command& command);

}  // namespace vantory::cli
