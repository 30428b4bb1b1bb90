#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "cli/command_reference.h"
#include "cli/text_wrap.h"

namespace vantory::cli {

namespace {

const char* const program_description = "Writes playlists as web pages, text files and other playlists through "
                                        "the output formats of the loaded components.";

const char* const main_examples = R"(Examples:
  vantory export -o playlist.html music.m3u8 more.pls ~/Music/Album
  vantory export -f "plain text" -o - -d '%artist% - %title%$tab()%_length%' list.xspf
  vantory export -o list.txt --sort '%album artist%' --sort '%date%' --sort '%album%' --sort '%discnumber%' --sort '%tracknumber%' ~/Music
  find ~/Music -name '*.flac' | vantory export -o list.html -
  vantory formats
  vantory help fields

)";

const char* const main_components = "Components: the main component, then every other component of the components "
                                     "folder (lib/vantory/ beside the executable's folder) in name order, then each "
                                     "--plugin. Nothing is loaded that anyone but root and you could have changed.";

// Help lines stay within 80 columns: CLI11 indents what follows a line feed in a description.
constexpr std::size_t name_column = 28;

std::string wrapped(const std::string& text, std::size_t width = 79 - name_column) {
    return wrapped_text(text, width);
}

// The entry of cli/command_reference.cpp for the option named `name`: its names, value and help.
const option_item& reference_of(std::string_view name) {
    const option_item* item = find_option(name);
    if (!item) throw std::logic_error("the option " + std::string(name) + " is not in the command reference");
    return *item;
}

template <typename Value>
CLI::Option* add_option(CLI::App& command, std::string_view name, Value& into) {
    const option_item& item = reference_of(name);
    return command.add_option(std::string(item.names), into, wrapped(help_text(item)))
        ->option_text(std::string(item.value));
}

CLI::Option* add_flag(CLI::App& command, std::string_view name, bool& into) {
    const option_item& item = reference_of(name);
    return command.add_flag(std::string(item.names), into, wrapped(help_text(item)));
}

// A flag that runs `then` where it is given, rather than after the whole command line is read.
CLI::Option* add_flag_callback(CLI::App& command, std::string_view name, std::function<void()> then) {
    const option_item& item = reference_of(name);
    return command.add_flag_callback(std::string(item.names), std::move(then), wrapped(help_text(item)))
        ->trigger_on_parse();
}

// The help under the command list: examples, exit statuses, components, environment.
std::string main_footer() {
    return main_examples + wrapped("Inputs: " + std::string(reference_of("inputs").summary) + ".", 79) + "\n" +
           wrapped(exit_statuses_as_text(), 79) + "\n" + wrapped(main_components, 79) + "\n" +
           wrapped(environment_as_text(), 79) + "\nSee vantory(1) for every option and the whole title-formatting language.\n";
}

// The help of one command: its description stands alone on the first lines, so it is wrapped to
// the whole width rather than to the description column of the command list.
std::string command_help(CLI::App& command) {
    std::string description = command.get_description();
    std::replace(description.begin(), description.end(), '\n', ' ');
    command.description(wrapped(description, 79));
    return command.help("vantory");
}

// What went wrong in the parse. CLI11 lists arguments it did not expect last first; they are
// named here in the order they were given.
std::string parse_error_text(const CLI::App& app, const CLI::ParseError& error) {
    if (!dynamic_cast<const CLI::ExtrasError*>(&error)) return error.what();
    const std::vector<std::string> extras = app.remaining(true);
    if (extras.empty()) return error.what();
    std::string text = extras.size() == 1 ? "The following argument was not expected:"
                                          : "The following arguments were not expected:";
    for (const std::string& extra : extras) text += " " + extra;
    return text;
}

constexpr std::size_t most_jobs = 1024;

// Reads a count of 1 to `most_jobs` written in decimal digits only.
std::optional<std::size_t> read_job_count(const std::string& text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    std::size_t count = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return std::nullopt;
        count = count * 10 + std::size_t(digit - '0');
    }
    if (count < 1 || count > most_jobs) return std::nullopt;
    return count;
}

// The options every subcommand that loads components shares.
void add_component_options(CLI::App& command, command_line& into) {
    add_flag(command, "--no-extras", into.no_extras);
    add_option(command, "--plugin", into.plugins)->allow_extra_args(false);
}

// The options of `vantory export`, one call each; a new option is one more call here, one more
// field in command_line and one more entry in cli/command_reference.cpp.
void add_export_options(CLI::App& command, command_line& into) {
    add_option(command, "--format", into.format);
    add_option(command, "--output", into.output);
    add_option(command, "--display-format", into.display_format);
    add_option(command, "--sort", into.sort_keys)->allow_extra_args(false);
    add_flag(command, "--reverse", into.reverse);
    add_flag(command, "--quiet", into.quiet);
    add_flag(command, "--no-tags", into.no_tags);
    add_flag(command, "--no-cue", into.no_cue);
    add_flag(command, "--verbose", into.verbose);
    const option_item& absolute_item = reference_of("--absolute-paths");
    const option_item& relative_item = reference_of("--relative-paths");
    // The last of the two given wins.
    command.add_flag_callback(std::string(absolute_item.names), [&into] { into.relative_paths = false; },
                              wrapped(help_text(absolute_item)));
    command.add_flag_callback(std::string(relative_item.names), [&into] { into.relative_paths = true; },
                              wrapped(help_text(relative_item)));
    // Read as text: CLI11 would take "0016" for an octal number.
    const option_item& jobs = reference_of("--jobs");
    command.add_option_function<std::string>(
               std::string(jobs.names), [&into](const std::string& text) { into.jobs = read_job_count(text); },
               wrapped(help_text(jobs)))
        ->option_text(std::string(jobs.value))
        ->check(CLI::Validator(
            [](std::string& text) {
                return read_job_count(text) ? std::string()
                                            : "needs a whole number from 1 to " + std::to_string(most_jobs);
            },
            "", "job count"));
    // Each takes effect where it is given, so the last of the two wins.
    add_flag_callback(command, "--stylesheet", [&into] { into.stylesheet = stylesheet_choice::asked; });
    add_flag_callback(command, "--no-stylesheet", [&into] { into.stylesheet = stylesheet_choice::left_out; });
    add_option(command, "--input-format", into.input_format);
    add_component_options(command, into);
    // At least one input: checked after parsing, so that an unknown option is reported as such
    // rather than as a missing input.
    add_option(command, "inputs", into.inputs);
}

bool is_known_command(const CLI::App& app, const std::string& name) {
    for (const CLI::App* command : app.get_subcommands({})) {
        if (command->check_name(name)) return true;
    }
    return false;
}

}  // namespace

parse_result parse_command_line(const std::vector<std::string>& arguments, const std::string& version) {
    const auto fail = [](std::string message) { return parse_result{std::nullopt, std::move(message)}; };
    if (arguments.empty()) return fail("no command given (try: vantory --help)");

    command_line command;
    CLI::App app{program_description, "vantory"};
    // Options are -x and --long everywhere: on Windows CLI11 would take "/music/list.m3u8" (a
    // rooted path) for an option. The commands made below inherit this.
    app.allow_windows_style_options(false);
    app.footer(main_footer());
    app.require_subcommand(0, 1);  // so that `help export` asks for help on export
    app.get_formatter()->column_width(name_column);
    bool show_version = false;
    app.add_flag("--version", show_version, "print the version and exit");

    CLI::App* formats = app.add_subcommand("formats", wrapped("list the output formats: index, name, extensions, "
                                                              "description and the component each comes from"));
    add_component_options(*formats, command);
    CLI::App* export_command = app.add_subcommand(
        "export", wrapped("build a playlist from the inputs, in order, and write it with an output format"));
    add_export_options(*export_command, command);
    CLI::App* about =
        app.add_subcommand("about", wrapped("show the loaded components' name, version, about text and module file"));
    add_component_options(*about, command);
    CLI::App* help = app.add_subcommand("help", wrapped("show this help, the help of a command, or a reference: "
                                                        "vantory help fields, vantory help functions"));
    std::string topic;
    help->add_option("topic", topic, "export, formats, about, fields or functions")->option_text("TOPIC");

    const std::string main_help = app.help();

    // CLI11 hands what follows "--" to the main command; those are inputs to export.
    std::vector<std::string> parsed_arguments = arguments;
    std::vector<std::string> after_options;
    const auto end_of_options = std::find(parsed_arguments.begin() + 1, parsed_arguments.end(), "--");
    if (end_of_options != parsed_arguments.end()) {
        after_options.assign(end_of_options + 1, parsed_arguments.end());
        parsed_arguments.erase(end_of_options, parsed_arguments.end());
    }
    const bool inputs_follow = !after_options.empty() && parsed_arguments.front() == "export";

    const std::string& verb = arguments.front();
    if (!verb.empty() && verb[0] != '-' && !is_known_command(app, verb)) {
        return fail("unknown command \"" + verb + "\" (try: vantory --help)");
    }
    try {
        std::vector<std::string> reversed(parsed_arguments.rbegin(), parsed_arguments.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        const std::vector<CLI::App*> chosen = app.get_subcommands();
        command.text = chosen.empty() ? main_help : command_help(*chosen.front());
        command.lists_formats = chosen.empty() || chosen.front() == export_command;
        return {command, {}};
    } catch (const CLI::CallForAllHelp&) {
        command.text = app.help("", CLI::AppFormatMode::All);
        return {command, {}};
    } catch (const CLI::ParseError& error) {
        std::string where = "vantory";
        for (const CLI::App* chosen : app.get_subcommands()) where += " " + chosen->get_name();
        return fail(parse_error_text(app, error) + " (try: " + where + " --help)");
    }
    if (!after_options.empty() && !inputs_follow) {
        return fail("\"" + after_options.front() + "\" is an input, and only export takes inputs (try: vantory --help)");
    }

    if (show_version) {
        command.text = version + "\n";
    } else if (formats->parsed()) {
        command.kind = command_kind::formats;
    } else if (about->parsed()) {
        command.kind = command_kind::about;
    } else if (export_command->parsed()) {
        command.kind = command_kind::export_playlist;
        command.inputs.insert(command.inputs.end(), after_options.begin(), after_options.end());
        if (command.inputs.empty()) return fail("export needs at least one input (try: vantory export --help)");
        if (command.output && command.output->empty()) return fail("-o needs a path");
    } else if (help->parsed() && topic == "fields") {
        command.kind = command_kind::fields_reference;
    } else if (help->parsed() && topic == "functions") {
        command.kind = command_kind::functions_reference;
    } else if (help->parsed() && !topic.empty()) {
        if (topic == "help" || !is_known_command(app, topic)) {
            return fail("no help on \"" + topic + "\" (topics: export, formats, about, fields, functions)");
        }
        command.text = command_help(*app.get_subcommand(topic));
        command.lists_formats = topic == "export";
    } else if (help->parsed()) {
        command.text = main_help;
        command.lists_formats = true;
    } else {
        return fail("no command given (try: vantory --help)");
    }
    return {command, {}};
}

}  // namespace vantory::cli
