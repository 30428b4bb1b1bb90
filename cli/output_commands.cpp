/*
 * Lists the menu commands of the host's services, joins each to the output format of the same menu
 * path, and picks one by name, position or file extension. list_output_commands() builds the list
 * that both lookups search, and its order gives the positions a user can type. A chosen command
 * carries its provider and index, from which execute_output_command() creates the service again
 * and runs it.
 */
#include "cli/output_commands.h"

#include <cctype>

#include "cli/nearest_names.h"
#include "export/output_format.h"
#include "host/interfaces/main_menu_commands.h"
#include "host/interfaces/service_lookup.h"

namespace vantory::cli {

namespace {

// Put before a format's name, this gives the menu path that a command must have to be joined to
// that format.
const char* const output_menu = "Playlist/Output/";

bool same_ignoring_ascii_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Fills in what the output format whose menu path is the command's says of itself.
void describe_format(host_api& host, output_command& command) {
    for (int32_t n = 0;; ++n) {
        service_holder<output_format> format = create_service<output_format>(host, n);
        if (!format) return;
        growable_string text;
        format->get_name(text);
        if (command.path != output_menu + std::string(text.get_text())) continue;
        command.format = n;
        text.clear();
        format->get_file_types(text);
        command.file_types = player::parse_file_types(text.get_text());
        text.clear();
        command.has_own_title_format = format->get_default_format(text);
        if (command.has_own_title_format) command.title_format = text.get_text();
        return;
    }
}

}  // namespace

// Walks the providers by number until one cannot be created, and the items of each by index. Both
// numbers are stored in the command, as they are what running it needs later.
std::vector<output_command> list_output_commands(host_api& host) {
    std::vector<output_command> commands;
    for (int32_t n = 0;; ++n) {
        service_holder<main_menu_commands> provider = create_service<main_menu_commands>(host, n);
        if (!provider) break;
        const int32_t count = provider->get_item_count();
        for (int32_t index = 0; index < count; ++index) {
            output_command command;
            command.provider = n;
            command.index = index;
            growable_string text;
            provider->get_item_path(index, text);
            command.path = text.get_text();
            growable_string shown;
            uint32_t flags = 0;
            // A skipped item takes no position in the list, so a command's position can differ
            // from its index within the provider.
            if (!provider->get_display_info(index, 0, shown, &flags)) continue;  // not shown
            command.shown_name = shown.get_text();
            text.clear();
            if (provider->get_item_description(index, text)) command.description = text.get_text();
            describe_format(host, command);
            commands.push_back(std::move(command));
        }
    }
    return commands;
}

// Tries the strictest reading first, over the whole list, so a name that equals one command and
// also begins another finds the equal one without being ambiguous.
output_command_lookup find_output_command(const std::vector<output_command>& commands, const std::string& name) {
    for (const output_command& command : commands) {
        if (same_ignoring_ascii_case(command.shown_name, name) || same_ignoring_ascii_case(command.path, name)) {
            return {command, {}, false};
        }
    }
    // Nine digits at most keep std::stoul from throwing, as 999999999 fits an unsigned long of 32
    // bits. A number past the end of the list is not refused here: it goes on to be tried as the
    // beginning of a name.
    if (!name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos) {
        const size_t position = std::stoul(name);
        if (position < commands.size()) return {commands[position], {}, false};
    }
    // Points into `commands`, which stays unchanged during the call; the one found is copied into
    // the answer.
    std::vector<const output_command*> beginning;
    std::vector<std::string> names;
    for (const output_command& command : commands) {
        names.push_back(command.shown_name);
        // An empty name begins every shown name, so it is kept out. A shown name shorter than
        // `name` fails on the length comparison.
        if (!name.empty() && same_ignoring_ascii_case(command.shown_name.substr(0, name.size()), name)) {
            beginning.push_back(&command);
        }
    }
    if (beginning.size() == 1) return {*beginning.front(), {}, false};
    if (beginning.size() > 1) {
        std::vector<std::string> candidates;
        for (const output_command* command : beginning) candidates.push_back(command->shown_name);
        return {std::nullopt, candidates, true};
    }
    // Only shown names are suggested, though a full menu path is accepted above.
    return {std::nullopt, nearest_names(name, names), false};
}

std::optional<output_command> find_output_command_for_file(const std::vector<output_command>& commands,
                                                           const std::string& path) {
    // Where two commands share an extension, the earlier in the list wins.
    for (const output_command& command : commands) {
        for (const player::file_type& type : command.file_types) {
            if (player::has_extension_of(type, path)) return command;
        }
    }
    return std::nullopt;
}

std::vector<std::string> extensions_of(const output_command& command) {
    std::vector<std::string> extensions;
    for (const player::file_type& type : command.file_types) {
        for (std::string& extension : player::extensions_of(type)) extensions.push_back(std::move(extension));
    }
    return extensions;
}

// The provider number and index hold only while the services keep the order they had when the list
// was made. Nothing runs when the provider cannot be created.
void execute_output_command(host_api& host, const output_command& command) {
    service_holder<main_menu_commands> provider = create_service<main_menu_commands>(host, command.provider);
    if (provider) provider->execute(command.index, 0);
}

}  // namespace vantory::cli
