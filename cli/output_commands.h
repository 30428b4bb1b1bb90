#pragma once
// The menu commands that the loaded components offer, as the command lists, chooses and runs them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/interfaces/host_api.h"
#include "player/services/file_types.h"

namespace vantory::cli {

struct output_command {
    int32_t provider = 0;  // which menu-command service, in registry order
    int32_t index = 0;     // the command's index within it
    std::string path;      // "Playlist/Output/HTML"
    std::string shown_name;
    std::string description;
    // What the output format behind the command says of itself; empty when the command has no
    // output format of that name.
    int32_t format = -1;                       // its position among the output formats, or -1
    std::vector<player::file_type> file_types;  // its save dialog's filter
    bool has_own_title_format = false;         // it formats entries with a spec of its own
    std::string title_format;                  // that spec
};

// Every command of every menu-command service of `host`, in registry order, with what its
// output format tells.
std::vector<output_command> list_output_commands(host_api& host);

struct output_command_lookup {
    std::optional<output_command> found;
    // When none is found: the shown names `name` begins (more than one), or else those it is
    // nearest to (see nearest_names.h); may be empty.
    std::vector<std::string> candidates;
    bool ambiguous = false;  // `name` begins the shown names of more than one command
};

// The command whose shown name or menu path equals `name` without regard to ASCII case, or
// whose 0-based position in `commands` is `name`, or else the one command whose shown name
// begins with `name` without regard to ASCII case ("plain", "html5").
output_command_lookup find_output_command(const std::vector<output_command>& commands, const std::string& name);

// The first command, in order, one of whose file types has the extension of `path`.
std::optional<output_command> find_output_command_for_file(const std::vector<output_command>& commands,
                                                           const std::string& path);

// The extensions of every file type of `command`, in order (".html", ".htm").
std::vector<std::string> extensions_of(const output_command& command);

// Runs `command` on the calling thread.
void execute_output_command(host_api& host, const output_command& command);

}  // namespace vantory::cli
