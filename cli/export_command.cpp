#include "cli/export_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "cli/nearest_names.h"
#include "cli/output_commands.h"
#include "cli/output_target.h"
#include "cli/platform.h"
#include "cli/progress_line.h"
#include "cli/script_error.h"
#include "cli/session.h"
#include "cli/stylesheet.h"
#include "cli/summary_line.h"
#include "cli/unknown_fields.h"
#include "player/files/file_identity.h"
#include "player/files/location.h"
#include "player/files/path_status.h"
#include "player/formatting/playlist_sort.h"
#include "player/inputs/load_inputs.h"
#include "player/readers/reader_registry.h"
#include "player/formatting/title_formatting.h"

namespace vantory::cli {

namespace {

// Compiles `spec` given with `option`; on an error says so with a caret and answers false.
bool compile_option(const std::string& option, const std::string& spec, player::title_format_script& script) {
    script = player::compile_title_format(spec);
    if (script.result().ok) return true;
    const std::string message = describe_script_error(option, spec, script.result());
    std::fwrite(message.data(), 1, message.size(), stderr);
    return false;
}

std::string format_list(const std::vector<output_command>& commands) {
    std::string known;
    for (size_t i = 0; i < commands.size(); ++i) {
        known += (i ? ", " : "") + std::to_string(i) + " " + commands[i].shown_name;
        const std::vector<std::string> extensions = extensions_of(commands[i]);
        if (!extensions.empty()) known += " (" + extensions.front() + ")";
    }
    return known;
}

std::string reader_names() {
    std::string names;
    for (const player::playlist_reader* reader : player::playlist_readers()) {
        names += (names.empty() ? "" : ", ") + std::string(reader->name);
    }
    return names;
}

bool writes_html(const output_command& command) {
    for (const std::string& extension : extensions_of(command)) {
        if (extension == ".html" || extension == ".htm") return true;
    }
    return false;
}

std::optional<std::uint64_t> regular_file_size(const std::string& path) {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::u8path(path);
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    return std::uint64_t(size);
}

// Whether `inputs` is one playlist file (or standard input): one that is empty exports as empty,
// while inputs that give no entry otherwise are a failure.
bool is_one_playlist(const std::vector<std::string>& inputs) {
    if (inputs.size() != 1) return false;
    if (inputs.front() == "-") return true;
    std::error_code error;
    return player::find_playlist_reader(inputs.front()) &&
           !std::filesystem::is_directory(std::filesystem::u8path(inputs.front()), error);
}

// The fewest entries for which the memory a load freed is given back before the export.
constexpr std::size_t release_from_entries = 100'000;

// What the export is doing, for the message when memory runs out in a step that does not say
// it itself.
struct export_stage {
    const char* doing = "starting";
    bool may_have_written = false;
};

int export_in_stages(const command_line& command, export_stage& stage) {
    // Everything the user typed is checked before anything is loaded or written.
    player::title_format_script display_format = player::compile_title_format(player::default_display_format);
    if (command.display_format && !compile_option("--display-format", *command.display_format, display_format)) {
        return usage_error;
    }
    std::vector<player::title_format_script> sort_keys(command.sort_keys.size());
    for (size_t i = 0; i < sort_keys.size(); ++i) {
        if (!compile_option("--sort", command.sort_keys[i], sort_keys[i])) return usage_error;
    }
    const bool reads_standard_input = std::count(command.inputs.begin(), command.inputs.end(), "-") > 0;
    const player::playlist_reader* standard_input_reader = nullptr;
    if (command.input_format) {
        standard_input_reader = player::find_playlist_reader_by_name(*command.input_format);
        if (!standard_input_reader) {
            say("unknown --input-format \"" + *command.input_format + "\" (known: " + reader_names() + ")");
            return usage_error;
        }
    }
    // The prompt reads standard input: it cannot when the playlist comes from there.
    const bool may_prompt = !reads_standard_input && is_terminal(stdin) && is_terminal(stderr);
    if (!command.output && !may_prompt) {
        say("no output file: give one with -o PATH (\"-\" for standard output)");
        return usage_error;
    }

    if (command.output && *command.output != "-" && names_a_folder(*command.output)) {
        const std::string& output = *command.output;
        // The example follows the separators the name uses.
        const char separator = output.find('\\') != std::string::npos && output.find('/') == std::string::npos ? '\\' : '/';
        say("-o \"" + output + "\" is a folder: name a file in it, e.g. -o " + output +
            (output.back() == '/' || output.back() == '\\' ? "" : std::string(1, separator)) + "playlist.html");
        return usage_error;
    }
    if (command.output) {
        if (const auto input = player::input_named_as_output(*command.output, command.inputs)) {
            say("the output \"" + *command.output + "\" is the input \"" + *input + "\": nothing was read or written");
            return usage_error;
        }
    }

    stage.doing = "loading the components";
    session player;
    player.finish_ends_process();
    player::message_log& messages = player.host().messages();
    messages.quiet = command.quiet;
    const auto warn = [&messages](const std::string& text) { messages.add({player::severity_warning, text, program}); };
    if (!player.load_components(command)) return player.finish(failed);
    const std::vector<output_command> commands = list_output_commands(player.services());
    std::optional<output_command> chosen;
    if (command.format) {
        const output_command_lookup lookup = find_output_command(commands, *command.format);
        chosen = lookup.found;
        if (!chosen) {
            const std::string typed = "\"" + *command.format + "\"";
            if (lookup.ambiguous) {
                say(typed + " begins the name of more than one format: did you mean " + one_of(lookup.candidates) + "?");
            } else if (!lookup.candidates.empty()) {
                say("unknown format " + typed + ": did you mean " + one_of(lookup.candidates) + "?");
            } else {
                say("unknown format " + typed + " (known: " + format_list(commands) + ")");
            }
            return player.finish(usage_error);
        }
    } else if (command.output && *command.output != "-") {
        chosen = find_output_command_for_file(commands, *command.output);
        if (!chosen) {
            say("no format writes files like \"" + *command.output + "\": give one with -f NAME (known: " +
                format_list(commands) + ")");
            return player.finish(usage_error);
        }
    } else {
        say(std::string(command.output ? "-o - needs" : "without -o, export needs") +
            " a format: give one with -f NAME (known: " + format_list(commands) + ")");
        return player.finish(usage_error);
    }
    if (command.output && *command.output != "-") {
        const std::string problem = why_output_cannot_be_written(*command.output);
        if (!problem.empty()) {
            say(problem + "; nothing was read or written");
            return player.finish(failed);
        }
    }
    if (command.input_format && !reads_standard_input) warn("--input-format is for \"-\" as an input, and none is given");
    if (command.display_format) {
        // A format whose own title format changes once it is given -d writes -d's columns.
        player.hand_display_format(command);
        for (const output_command& now : list_output_commands(player.services())) {
            if (now.format != chosen->format || now.format < 0) continue;
            if (now.has_own_title_format != chosen->has_own_title_format || now.title_format != chosen->title_format) {
                chosen->has_own_title_format = false;
            }
        }
    }
    if (command.display_format && chosen->has_own_title_format) {
        warn("--display-format is not used: " + chosen->shown_name + " formats entries with a title format of its own");
    }
    const bool asked_for_stylesheet = command.stylesheet == stylesheet_choice::asked;
    const bool may_write_stylesheet =
        command.stylesheet != stylesheet_choice::left_out && writes_html(*chosen) && command.output != "-";
    if (asked_for_stylesheet && !may_write_stylesheet) {
        warn(writes_html(*chosen) ? "--stylesheet is not used: standard output has no folder to write it to"
                                  : "--stylesheet is not used: " + chosen->shown_name + " writes no HTML page");
    }

    // Nor may a file that an input includes, or a folder holds, be replaced by the export.
    player::output_guard loaded;
    if (command.output && *command.output != "-") {
        const std::string target = player::canonical_local_path(*command.output);
        if (!target.empty()) loaded.target = player::examine_path(target);
    }
    player::diagnostics report(!command.quiet);
    player::load_options options;
    options.output = &loaded;
    options.no_tags = command.no_tags;
    options.warnings = !command.quiet;
    options.jobs = command.jobs ? *command.jobs : default_jobs();
    options.standard_input_reader = standard_input_reader;
    options.cue_sheets = !command.no_cue;
    options.verbose = command.verbose;
    const bool shows_progress = !command.quiet && is_terminal(stderr);
    progress_line progress(stderr, shows_progress);
    // What the load finds is said as it is found, in the same order, and not held: a million
    // warnings cost about what a quiet run does. A progress line drawn on the terminal is
    // cleared before each, and drawn again at its next step.
    messages.keep_below_errors = false;
    report.hand_on([&messages, &progress](const player::diagnostic_view& item) {
        progress.finish();
        player::add_diagnostic(item, program, messages);
    });
    // Asked for only when the line is drawn: without it the threads that make a folder's
    // entries read their tags as they go (see load_inputs.h).
    if (shows_progress) {
        options.progress = [&progress, &messages](const player::load_progress& step) {
            // The lines said since the last step come before it is drawn again.
            messages.catch_up();
            progress.show(step);
        };
    }
    player::compact_playlist& entries = player.host().playlist().entries;
    stage.doing = "reading the inputs";
    bool read = false;
    {
        // The lines are escaped and written beside the load, a batch at a time (on a terminal
        // too, where each line would otherwise be a write of its own); the load writes nothing
        // else to standard error but the progress line, which catches up with them first.
        const player::writing_behind behind(messages, true);
        read = player::load_inputs(command.inputs, options, entries, report);
    }
    progress.finish();
    player::add_diagnostics(report, program, messages);
    // Said before anything is written, as they always were.
    std::fflush(stderr);
    if (!loaded.found.empty()) {
        say("the output \"" + *command.output + "\" is read by this export, by way of " + loaded.found +
            ": nothing was written");
        return player.finish(usage_error);
    }
    if (!read) {
        say("nothing was written: an input could not be read");
        return player.finish(failed);
    }
    if (entries.size() == 0 && !is_one_playlist(command.inputs)) {
        say("nothing was written: the inputs gave no entry");
        return player.finish(failed);
    }
    if (!command.quiet) {
        std::vector<const player::title_format_script*> used;
        if (!chosen->has_own_title_format) used.push_back(&display_format);
        for (const player::title_format_script& key : sort_keys) used.push_back(&key);
        for (const std::string& warning : unknown_field_warnings(used, entries)) warn(warning);
    }
    try {
        player::sort_playlist(entries, sort_keys, command.reverse);
    } catch (const std::bad_alloc&) {
        say("out of memory while sorting the playlist: nothing was written");
        return player.finish(failed);
    }
    // What the load freed is given back before the lines are made when the playlist is large,
    // where it decides the run's peak; for a small one giving it back (walking every thread's
    // free memory) takes longer than anything it saves, 1 ms for a folder of 10,000 files.
    if (entries.size() >= release_from_entries) release_free_memory();

    stage.doing = "formatting";
    player::use_title_formatting(player.host().playlist(), display_format, options.jobs);
    player.host().playlist().observed.log_calls = false;
    dialog_state& dialog = player.dialog();
    dialog.output = command.output;
    dialog.may_prompt = may_prompt;
    dialog.inputs = &command.inputs;
    dialog.loaded = &loaded;
    dialog.entries = &entries;
    if (command.output && *command.output == "-") use_binary_standard_output();

    stage.may_have_written = true;
    execute_output_command(player.services(), *chosen);
    // The run is over, however it ended: the threads formatting ahead of it stop here.
    player.host().playlist().formatter = nullptr;
    stage.doing = "finishing the export";

    if (dialog.refused_input) return player.finish(failed);
    if (dialog.failed) {
        say("out of memory while the output's name was given: nothing was written");
        return player.finish(failed);
    }
    if (!dialog.answered && command.output) {
        // Only the prompt can be cancelled: a run given -o that never asked for it failed.
        say("the export ended before it asked where to write: nothing was written");
        return player.finish(failed);
    }
    if (!dialog.answered) {
        say("cancelled: nothing was written");
        return player.finish(cancelled);
    }
    if (messages.has_error()) return player.finish(failed);
    // Every failure above was said. One more, unsaid (a failure a component kept to itself), must
    // not pass as done: the export must have written its file.
    if (player.files_written() == 0) {
        say("\"" + dialog.answer + "\" was not written, and no reason was given: the export failed");
        return player.finish(failed);
    }

    std::string stylesheet_note;
    if (may_write_stylesheet && page_links_stylesheet(dialog.answer)) {
        std::string problem;
        const std::string name = stylesheet_name;
        switch (write_stylesheet_beside(dialog.answer, installed_stylesheet(), problem)) {
        case stylesheet_outcome::written:
            stylesheet_note = "; copied " + name + " beside it";
            break;
        case stylesheet_outcome::replaced_empty:
            stylesheet_note = "; replaced the empty " + name + " beside it";
            break;
        case stylesheet_outcome::replaced_cut:
            stylesheet_note = "; replaced the " + name + " beside it, which was cut short";
            break;
        case stylesheet_outcome::kept:
            stylesheet_note = "; kept the " + name + " already there";
            break;
        case stylesheet_outcome::failed:
            say(problem);
            say("the page \"" + dialog.answer + "\" was written, but the " + name + " it links was not");
            return player.finish(failed);
        }
    } else if (asked_for_stylesheet && may_write_stylesheet) {
        warn("--stylesheet is not used: the page links no " + std::string(stylesheet_name));
    }
    if (!command.quiet && is_terminal(stderr)) {
        const std::string line = player::render_message_line(
            "", summary_line(entries.size(), dialog.answer, chosen->shown_name, regular_file_size(dialog.answer)) +
                    stylesheet_note) + "\n";
        std::fputs(line.c_str(), stderr);
    }
    return player.finish(done);
}

}  // namespace

int export_playlist(const command_line& command) {
    export_stage stage;
    try {
        return export_in_stages(command, stage);
    } catch (const std::bad_alloc&) {
        say(std::string("out of memory while ") + stage.doing +
            (stage.may_have_written ? "" : ": nothing was written"));
        return failed;
    }
}

}  // namespace vantory::cli
