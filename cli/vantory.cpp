// The vantory command: the stand-in player as a tool. It loads the component (and any
// --plugin) through its entry export, builds the playlist from its inputs, and runs the
// output command the user named.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/export_command.h"
#include "cli/output_commands.h"
#include "cli/platform.h"
#include "cli/session.h"
#include "cli/text_wrap.h"
#include "cli/title_format_reference.h"
#include "host/component_version.h"
#include "host/interfaces/service_lookup.h"
#include "host/interfaces/version_record.h"

namespace vantory::cli {

namespace {

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

// One line per format: index, shown name, extensions, description, component. Tab-separated
// for programs (the shell completion reads the names); aligned under a heading on a terminal.
int list_formats(const command_line& command) {
    session player;
    if (!player.load_components(command)) return player.finish(failed);
    std::vector<std::vector<std::string>> rows;
    const bool for_people = is_terminal(stdout);
    if (for_people) rows.push_back({"#", "NAME", "EXTENSIONS", "DESCRIPTION", "COMPONENT"});
    const std::vector<output_command> commands = list_output_commands(player.services());
    for (size_t i = 0; i < commands.size(); ++i) {
        const output_command& output = commands[i];
        rows.push_back({std::to_string(i), output.shown_name, joined(extensions_of(output), for_people ? ", " : " "),
                        output.description, player.component_of(output.format, output.provider)});
    }
    std::vector<size_t> widths(5, 0);
    for (const auto& row : rows) {
        for (size_t column = 0; column < row.size(); ++column) widths[column] = std::max(widths[column], row[column].size());
    }
    std::string listing;
    for (const auto& row : rows) {
        std::string line;
        for (size_t column = 0; column < row.size(); ++column) {
            if (column > 0) line += for_people ? "  " : "\t";
            line += row[column];
            if (for_people && column + 1 < row.size()) line += std::string(widths[column] - row[column].size(), ' ');
        }
        while (for_people && !line.empty() && line.back() == ' ') line.pop_back();
        listing += line + "\n";
    }
    print(listing);
    return player.finish(done);
}

// The end of the help: the formats of the components that load, as they register them, so that
// the help names every format that ships (and a --plugin's) without a list of its own.
std::string loaded_formats(const command_line& command) {
    session player;
    if (!player.load_components(command)) {
        player.finish(failed);
        return "Formats: none, as the components could not be loaded.\n";
    }
    std::string text = "Formats (vantory formats describes them):";
    const std::vector<output_command> commands = list_output_commands(player.services());
    for (size_t i = 0; i < commands.size(); ++i) {
        text += std::string(i ? ", " : " ") + commands[i].shown_name + " (" + joined(extensions_of(commands[i]), " ") + ")";
    }
    player.finish(done);
    return wrapped_text(text + ".", 79) + "\n";
}

int show_about(const command_line& command) {
    session player;
    if (!player.load_components(command)) return player.finish(failed);
    std::string listing;
    for (int32_t n = 0;; ++n) {
        service_holder<version_record> record = create_service<version_record>(player.services(), n);
        if (!record) break;
        growable_string name, version, about, module;
        record->get_name(name);
        record->get_version(version);
        record->get_about(about);
        record->get_module_file_name(module);
        listing += std::string(name.get_text()) + " " + version.get_text() + "\n  " + about.get_text() +
                   "\n  module: " + module.get_text() + "\n";
    }
    print(listing);
    return player.finish(done);
}

int run(const std::vector<std::string>& arguments) {
    const parse_result parsed = parse_command_line(arguments, std::string(program) + " " + component_version);
    if (!parsed.command) {
        say(parsed.error);
        return usage_error;
    }
    const command_line& command = *parsed.command;
    switch (command.kind) {
        case command_kind::show_text:
            print(command.text);
            if (command.lists_formats) print(loaded_formats(command));
            return done;
        case command_kind::fields_reference:
            print(reference_as_text(fields_reference()));
            return done;
        case command_kind::functions_reference:
            print(reference_as_text(functions_reference()));
            return done;
        case command_kind::formats:
            return list_formats(command);
        case command_kind::about:
            return show_about(command);
        case command_kind::export_playlist:
            return export_playlist(command);
    }
    return usage_error;
}

}  // namespace
}  // namespace vantory::cli

int main(int argc, char** argv) {
    vantory::cli::limit_allocator_arenas();
    vantory::cli::allow_ending_at_finish();
    // Messages to a file or a pipe leave in large writes rather than one write a line; a
    // terminal sees each line at once.
    if (!vantory::cli::is_terminal(stderr)) std::setvbuf(stderr, nullptr, _IOFBF, std::size_t(1) << 16);
    try {
        return vantory::cli::run(vantory::cli::utf8_arguments(argc, argv));
    } catch (const std::bad_alloc&) {
        // Each step that reads or writes says what ran out where; this is what is left.
        vantory::cli::say("out of memory: the command failed");
    } catch (const std::exception& error) {
        vantory::cli::say(std::string("failed: ") + error.what());
    } catch (...) {
        vantory::cli::say("failed");
    }
    return 1;
}
