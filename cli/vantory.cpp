// The vantory command: the stand-in player as a tool. It loads the component (and any
// --plugin) through its entry export, builds the playlist from its inputs, and runs the
// output command the user named.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/output_commands.h"
#include "cli/platform.h"
#include "cli/progress_line.h"
#include "export/run_export.h"
#include "host/component_version.h"
#include "host/service_lookup.h"
#include "host/version_record.h"
#include "player/component_folder.h"
#include "player/component_loader.h"
#include "player/local_file_system.h"
#include "player/player_host.h"
#include "player/readers/load_inputs.h"
#include "player/terminal_dialog.h"
#include "player/title_formatting.h"
#include "utf8api/utf8api.h"

namespace vantory::cli {

namespace {

enum exit_status { done = 0, failed = 1, usage_error = 2, cancelled = 3 };

const char* const program = "vantory";

void say(const std::string& text) {
    const std::string line = player::render_message_line(program, text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool file_exists(const std::string& utf8_path) {
    std::error_code error;
#if defined(__cpp_char8_t)
    const std::filesystem::path path(reinterpret_cast<const char8_t*>(utf8_path.c_str()));
#else
    const std::filesystem::path path = std::filesystem::u8path(utf8_path);
#endif
    return std::filesystem::is_regular_file(path, error);
}

// The components folder: the folder above the executable's, then lib/vantory (the same in the
// build tree and installed); empty when the executable's folder cannot be told.
std::string components_folder() {
    const std::string folder = executable_folder();
    return folder.empty() ? std::string() : folder + "/../" + VANTORY_COMPONENTS_DIR;
}

// The main component: $VANTORY_COMPONENT, else the one in the components folder, else the one
// beside the executable.
std::string main_component(const std::string& components) {
    if (const char* chosen = std::getenv("VANTORY_COMPONENT"); chosen && *chosen) return chosen;
    const std::string file_name = player::component_file_name("vantory");
    const std::string folder = executable_folder();
    if (folder.empty()) return file_name;
    const std::string installed = components + "/" + file_name;
    const std::string beside = folder + "/" + file_name;
    return file_exists(installed) || !file_exists(beside) ? installed : beside;
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::u8path(a), std::filesystem::u8path(b), error);
}

// The libraries to load, in order: the main component; unless only it is wanted, the other
// components of the components folder in name order; then every --plugin. Answers nothing,
// after saying why, when VANTORY_COMPONENTS_ONLY holds anything but "main".
std::optional<std::vector<std::string>> components_to_load(const command_line& command) {
    const char* only = std::getenv("VANTORY_COMPONENTS_ONLY");
    const std::string only_text = only ? only : "";
    if (!only_text.empty() && only_text != "main") {
        say("VANTORY_COMPONENTS_ONLY is \"" + only_text + "\"; the only value it takes is \"main\"");
        return std::nullopt;
    }
    const std::string components = components_folder();
    std::vector<std::string> libraries{main_component(components)};
    if (!command.no_extras && only_text.empty() && !components.empty()) {
        for (const std::string& other :
             player::list_component_folder(components, player::component_file_name("vantory"))) {
            if (!same_file(other, libraries.front())) libraries.push_back(other);
        }
    }
    libraries.insert(libraries.end(), command.plugins.begin(), command.plugins.end());
    return libraries;
}

// How the save dialog is answered: by -o, by a prompt on a terminal, or not at all (a cancel).
struct dialog_state {
    std::optional<std::string> output;
    bool may_prompt = false;
    bool answered = false;
    std::string answer;
};

int32_t answer_dialog(void* context, const char* filter, const char* title, string_buffer* out) {
    auto& state = *static_cast<dialog_state*>(context);
    try {
        std::string path;
        if (state.output) {
            path = *state.output;
        } else if (!state.may_prompt || !player::prompt_for_path(stdin, stderr, title, filter, path)) {
            return 0;
        }
        state.answered = true;
        state.answer = path;
        out->set(path.c_str(), int32_t(path.size()));
        return 1;
    } catch (...) {
        return 0;
    }
}

// The player with its real file systems and the loaded components.
class session {
public:
    session() {
        host_.messages().echo = stderr;
        const auto late_failure = [this](const std::string&) {
            // The file system saw the failure only when closing the file: the user hears of it
            // once, with the path as given, as for any other write failure.
            std::string message = write_error_format;
            message.replace(message.find("%s"), 2, dialog_.answer);
            host_.messages().messages.push_back({message_service::severity_error, message, program});
            say(message);
        };
        host_.add_file_system(new player::local_file_system(host_.ledger(), late_failure));
        host_.add_file_system(new player::stream_file_system(host_.ledger(), stdout, late_failure));
        utf8api_set_dialog_handler(answer_dialog, &dialog_);
        loader_.emplace(host_.services());
    }
    ~session() {
        loader_.reset();
        utf8api_set_dialog_handler(nullptr, nullptr);
    }
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Loads the components of `components_to_load`; answers false after saying what failed.
    bool load_components(const command_line& command) {
        const std::optional<std::vector<std::string>> libraries = components_to_load(command);
        if (!libraries) return false;
        for (const std::string& library : *libraries) {
            const player::load_result loaded = loader_->load(library);
            if (!loaded) {
                say(loaded.message);
                return false;
            }
        }
        return true;
    }

    player::player_host& host() { return host_; }
    host_api& services() { return host_.services(); }
    dialog_state& dialog() { return dialog_; }

    // Unloads the components and, when VANTORY_CHECK_REFERENCES is set, fails a run that
    // left a reference of the player's behind.
    int finish(int status) {
        loader_.reset();
        const int64_t outstanding = host_.ledger().outstanding();
        if (outstanding != 0 && std::getenv("VANTORY_CHECK_REFERENCES")) {
            say(std::to_string(outstanding) + " references handed out were not given back");
            return status == done ? failed : status;
        }
        return status;
    }

private:
    player::player_host host_;
    dialog_state dialog_;
    std::optional<player::component_loader> loader_;
};

int list_formats(const command_line& command) {
    session player;
    if (!player.load_components(command)) return player.finish(failed);
    std::string listing;
    for (const output_command& output : list_output_commands(player.services())) {
        listing += output.path + "\t" + output.description + "\n";
    }
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    return player.finish(done);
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
    std::fwrite(listing.data(), 1, listing.size(), stdout);
    return player.finish(done);
}

int export_playlist(const command_line& command) {
    // Everything the user typed is checked before anything is loaded or written.
    player::title_format_script display_format = player::compile_title_format(player::default_display_format);
    if (command.display_format) {
        display_format = player::compile_title_format(*command.display_format);
        const player::compile_result& compiled = display_format.result();
        if (!compiled.ok) {
            say("bad --display-format at character " + std::to_string(compiled.offset + 1) + ": " +
                compiled.description);
            return usage_error;
        }
    }

    session player;
    if (!player.load_components(command)) return player.finish(failed);
    const std::vector<output_command> commands = list_output_commands(player.services());
    const std::optional<output_command> chosen = find_output_command(commands, command.format);
    if (!chosen) {
        std::string known;
        for (const output_command& output : commands) known += (known.empty() ? "" : ", ") + output.shown_name;
        say("unknown format \"" + command.format + "\" (known: " + known + ")");
        return player.finish(usage_error);
    }

    player::diagnostics report;
    player::load_options options;
    options.no_tags = command.no_tags;
    options.jobs = command.jobs ? *command.jobs : available_cores();
    progress_line progress(stderr, is_terminal(stderr));
    options.progress = [&progress](const player::load_progress& step) { progress.show(step); };
    const bool loaded = player::load_inputs(command.inputs, options, player.host().playlist().entries, report);
    progress.finish();
    for (const player::diagnostic& item : report.items()) say(item.text);
    if (!loaded) {
        say("nothing was written: an input could not be read");
        return player.finish(failed);
    }

    player::use_title_formatting(player.host().playlist(), display_format);
    player.host().playlist().observed.log_calls = false;
    dialog_state& dialog = player.dialog();
    dialog.output = command.output;
    dialog.may_prompt = is_terminal(stdin) && is_terminal(stderr);
    if (command.output && *command.output == "-") use_binary_standard_output();

    execute_output_command(player.services(), *chosen);

    if (!dialog.answered) {
        say(dialog.may_prompt ? "cancelled: nothing was written"
                              : "no output file: give one with -o PATH (\"-\" for standard output)");
        return player.finish(cancelled);
    }
    return player.finish(player.host().messages().has_error() ? failed : done);
}

int run(const std::vector<std::string>& arguments) {
    const parse_result parsed = parse_command_line(arguments);
    if (!parsed.command) {
        say(parsed.error);
        return usage_error;
    }
    const command_line& command = *parsed.command;
    switch (command.kind) {
        case command_kind::help:
            std::fputs(help_text(), stdout);
            return done;
        case command_kind::version:
            std::printf("%s %s\n", program, component_version);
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
    try {
        return vantory::cli::run(vantory::cli::utf8_arguments(argc, argv));
    } catch (const std::exception& error) {
        vantory::cli::say(std::string("failed: ") + error.what());
    } catch (...) {
        vantory::cli::say("failed");
    }
    return 1;
}
