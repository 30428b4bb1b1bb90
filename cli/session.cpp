#include "cli/session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cli/platform.h"
#include "export/output_format.h"
#include "export/run_export.h"
#include "host/interfaces/configuration_records.h"
#include "host/interfaces/main_menu_commands.h"
#include "player/components/component_folder.h"
#include "player/components/trusted_location.h"
#include "player/files/file_identity.h"
#include "player/files/location.h"
#include "player/files/path_status.h"
#include "player/services/local_file_system.h"
#include "player/services/terminal_dialog.h"
#include "utf8api/utf8api.h"

namespace vantory::cli {

namespace {

bool may_end_at_finish = false;

// The configuration records of the converters, as components read them: the location style,
// and the display format whose columns CSV, JSON and TSV write, each when the command gave it.
std::vector<uint8_t> converter_records(const command_line& command, bool with_display_format) {
    class blob_writer final : public config_writer {
    public:
        void write(const void* data, uint32_t length) override {
            const auto* bytes = static_cast<const uint8_t*>(data);
            blob.insert(blob.end(), bytes, bytes + length);
        }
        std::vector<uint8_t> blob;
    } out;
    if (command.relative_paths) {
        write_configuration_record(out, "location_style", *command.relative_paths ? "relative" : "absolute", 8);
    }
    if (with_display_format && command.display_format) {
        write_configuration_record(out, "display_format", command.display_format->data(),
                                   uint32_t(command.display_format->size()));
    }
    return std::move(out.blob);
}

bool file_exists(const std::string& utf8_path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::u8path(utf8_path), error);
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

// A library to load, and the components folder it was found in (empty for one named by the
// user: VANTORY_COMPONENT, --plugin).
struct library_to_load {
    std::string path;
    std::string folder;
};

// The libraries to load, in order: the main component; unless only it is wanted, the other
// components of the components folder in name order; then every --plugin. Answers nothing,
// after saying why, when VANTORY_COMPONENTS_ONLY holds anything but "main", or when the
// components folder could have been changed by others and something would be loaded from it.
std::optional<std::vector<library_to_load>> components_to_load(const command_line& command) {
    const char* only = std::getenv("VANTORY_COMPONENTS_ONLY");
    const std::string only_text = only ? only : "";
    if (!only_text.empty() && only_text != "main") {
        say("VANTORY_COMPONENTS_ONLY is \"" + only_text + "\"; the only value it takes is \"main\"");
        return std::nullopt;
    }
    const std::string components = components_folder();
    const std::string main = main_component(components);
    const bool main_from_folder = !components.empty() && main == components + "/" + player::component_file_name("vantory");
    const bool extras_wanted = !command.no_extras && only_text.empty() && !components.empty();
    if (main_from_folder || extras_wanted) {
        if (const std::string why = player::why_untrusted_folder(components); !why.empty()) {
            say("nothing is loaded from the components folder \"" + components + "\": " + why);
            return std::nullopt;
        }
    }
    std::vector<library_to_load> libraries{{main, main_from_folder ? components : std::string()}};
    if (extras_wanted) {
        for (const std::string& other :
             player::list_component_folder(components, player::component_file_name("vantory"))) {
            if (!player::same_file(other, main)) libraries.push_back({other, components});
        }
    }
    for (const std::string& plugin : command.plugins) libraries.push_back({plugin, {}});
    return libraries;
}

std::string file_name_of(const std::string& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

int32_t answer_dialog(void* context, const char* filter, const char* title, string_buffer* out) {
    auto& state = *static_cast<dialog_state*>(context);
    try {
        std::string path;
        if (state.output) {
            path = *state.output;
        } else if (!state.may_prompt || !player::prompt_for_path(stdin, stderr, title, filter, path)) {
            return 0;
        } else if (state.inputs) {
            // The inputs are read by now, but the one typed must not be replaced by the export.
            if (const auto input = player::input_named_as_output(path, *state.inputs)) {
                say("the output \"" + path + "\" is the input \"" + *input + "\": nothing was written");
                state.refused_input = true;
                return 0;
            }
            if (state.loaded && state.entries) {
                const std::string target = player::canonical_local_path(path);
                const auto way = target.empty() ? std::nullopt
                                                : player::find_loaded_file(player::examine_path(target), *state.loaded,
                                                                           *state.entries);
                if (way) {
                    say("the output \"" + path + "\" is read by this export, by way of " + *way +
                        ": nothing was written");
                    state.refused_input = true;
                    return 0;
                }
            }
        }
        state.answer = path;
        out->set(path.c_str(), int32_t(path.size()));
        state.answered = true;
        return 1;
    } catch (...) {
        // Short of memory: the component takes the answer for a cancel, the command must not.
        state.failed = true;
        return 0;
    }
}

}  // namespace

void say(const std::string& text) {
    const std::string line = player::render_message_line(program, text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

session::session() {
    host_.messages().echo = stderr;
    const auto late_failure = [this](const std::string&) {
        // The file system saw the failure only when closing the file: the user hears of it
        // once, with the path as given, as for any other write failure. Short of memory the
        // run fails all the same.
        host_.messages().error_seen = true;
        std::string message = write_error_format;
        message.replace(message.find("%s"), 2, dialog_.answer);
        host_.messages().add({message_service::severity_error, message, program});
    };
    // The system's reason comes first, on a line of its own, then the component's message.
    const auto reason = [](const std::string& line) { say(line); };
    const auto written = [this] { ++files_written_; };
    host_.add_file_system(new player::local_file_system(host_.ledger(), late_failure, reason, written));
    host_.add_file_system(new player::stream_file_system(host_.ledger(), stdout, late_failure, reason, written));
    // The playlist's own failures (memory run out while formatting) are reasons, said before
    // the component's message.
    host_.playlist().report_failure = [](const std::string& text) { say(text); };
    utf8api_set_dialog_handler(answer_dialog, &dialog_);
    loader_.emplace(host_.services());
}

void allow_ending_at_finish() { may_end_at_finish = true; }

session::~session() {
    loader_.reset();
    utf8api_set_dialog_handler(nullptr, nullptr);
}

bool session::load_components(const command_line& command) {
    const std::optional<std::vector<library_to_load>> libraries = components_to_load(command);
    if (!libraries) return false;
    loader_->set_configuration(converter_records(command, false));
    for (const auto& [library, folder] : *libraries) {
        const player::load_result loaded = loader_->load(library, folder);
        if (!loaded) {
            say(loaded.message);
            return false;
        }
        if (!loaded.warning.empty()) host_.messages().add({player::severity_warning, loaded.warning, program});
        components_.push_back({file_name_of(library), services().service_count(output_format::id),
                               services().service_count(main_menu_commands::id)});
    }
    return true;
}

void session::hand_display_format(const command_line& command) {
    if (command.display_format) loader_->configure(converter_records(command, true));
}

std::string session::component_of(int32_t format, int32_t provider) const {
    for (const loaded_component& component : components_) {
        if (format >= 0 ? format < component.formats_after : provider < component.providers_after) {
            return component.file_name;
        }
    }
    return {};
}

int session::finish(int status) {
    loader_.reset();
    const int64_t outstanding = host_.ledger().outstanding();
    if (outstanding != 0 && std::getenv("VANTORY_CHECK_REFERENCES")) {
        say(std::to_string(outstanding) + " references handed out were not given back");
        if (status == done) status = failed;
    }
    if (ends_process_ && may_end_at_finish) end_without_teardown(status);
    return status;
}

}  // namespace vantory::cli
