#include "cli/command_line.h"

#include <string>

namespace vantory::cli {

const char* help_text() {
    return R"(Usage:
  vantory formats [--no-extras] [--plugin PATH]...
      List the output commands: menu path, a tab, description.
  vantory export --format NAME [-o PATH] [--display-format SPEC] [--no-tags]
                 [--jobs N] [--no-extras] [--plugin PATH]... INPUT...
      Build a playlist from the inputs (M3U, M3U8, PLS, XSPF playlists, audio files,
      folders) and write it with the output command whose shown name is NAME
      (case-insensitive) or whose 0-based index is NAME.
  vantory about [--no-extras] [--plugin PATH]...
      Show the loaded components' name, version, about text and module file.
  vantory --help | --version

Options:
  --format NAME          the output command, e.g. --format html or --format "Plain Text"
                         or --format 1 (its position in `vantory formats`, from 0)
  -o PATH, --output PATH the file to write, e.g. -o playlist.html; -o - writes to
                         standard output. Without it, a terminal is asked for a file name.
  --display-format SPEC  the title format for formats without their own, e.g.
                         --display-format '%artist% - %title%$tab()%_length%'
  --no-tags              keep the playlists' own text: do not read the tags of the audio
                         files they name, e.g. vantory export --no-tags --format html ...
  --jobs N               read audio files on N threads (default: every core this
                         process may use; the output is the same), e.g. --jobs 1
  --no-extras            load the main component only, not the other components of the
                         components folder, e.g. vantory formats --no-extras
  --plugin PATH          load one more component, e.g. --plugin ./libmyformat.so

Examples:
  vantory export --format html -o playlist.html music.m3u8
  vantory export --format "plain text" -o - ~/Music/Album
  vantory export --format xspf -o playlist.xspf music.m3u8
  vantory formats

Exit status: 0 done, 1 the export or an input failed, 2 usage error, 3 cancelled.
Components: the main component, then every other component of the components folder
(lib/vantory/ beside the executable's folder) in name order, then each --plugin.
Environment: VANTORY_COMPONENT names the main component library to load instead of the
default one; VANTORY_COMPONENTS_ONLY=main is the same as --no-extras.
)";
}

namespace {

constexpr std::size_t most_jobs = 1024;

// Reads a count of 1 to `most_jobs` written in decimal digits only.
bool read_job_count(const std::string& text, std::optional<std::size_t>& jobs) {
    if (text.empty() || text.size() > 4) return false;
    std::size_t count = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return false;
        count = count * 10 + std::size_t(digit - '0');
    }
    if (count < 1 || count > most_jobs) return false;
    jobs = count;
    return true;
}

}  // namespace

parse_result parse_command_line(const std::vector<std::string>& arguments) {
    command_line command;
    const auto fail = [](std::string message) { return parse_result{std::nullopt, std::move(message)}; };
    if (arguments.empty()) return fail("no command given (try: vantory --help)");

    const std::string& verb = arguments[0];
    if (verb == "--help" || verb == "-h" || verb == "help") {
        command.kind = command_kind::help;
        return {command, {}};
    }
    if (verb == "--version") {
        command.kind = command_kind::version;
        return {command, {}};
    }
    if (verb == "formats") {
        command.kind = command_kind::formats;
    } else if (verb == "export") {
        command.kind = command_kind::export_playlist;
    } else if (verb == "about") {
        command.kind = command_kind::about;
    } else {
        return fail("unknown command \"" + verb + "\" (try: vantory --help)");
    }

    const bool exporting = command.kind == command_kind::export_playlist;
    bool format_given = false;
    bool options_ended = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const auto value = [&](std::string& into) -> bool {
            if (i + 1 >= arguments.size()) return false;
            into = arguments[++i];
            return true;
        };
        if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
            if (!exporting) return fail("\"" + verb + "\" takes no inputs: " + argument);
            command.inputs.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            command.kind = command_kind::help;
            return {command, {}};
        } else if (argument == "--no-extras") {
            command.no_extras = true;
        } else if (argument == "--plugin") {
            std::string path;
            if (!value(path)) return fail("--plugin needs a path");
            command.plugins.push_back(path);
        } else if (exporting && argument == "--format") {
            if (!value(command.format)) return fail("--format needs a name");
            format_given = true;
        } else if (exporting && (argument == "-o" || argument == "--output")) {
            std::string path;
            if (!value(path)) return fail(argument + " needs a path");
            if (path.empty()) return fail(argument + " needs a path");
            command.output = path;
        } else if (exporting && argument == "--display-format") {
            std::string spec;
            if (!value(spec)) return fail("--display-format needs a title format");
            command.display_format = spec;
        } else if (exporting && argument == "--no-tags") {
            command.no_tags = true;
        } else if (exporting && argument == "--jobs") {
            std::string count;
            if (!value(count) || !read_job_count(count, command.jobs)) {
                return fail("--jobs needs a whole number from 1 to " + std::to_string(most_jobs));
            }
        } else {
            return fail("unknown option " + argument + " for \"" + verb + "\" (try: vantory --help)");
        }
    }
    if (exporting && !format_given) return fail("export needs --format NAME (see: vantory formats)");
    if (exporting && command.inputs.empty()) return fail("export needs at least one input");
    return {command, {}};
}

}  // namespace vantory::cli
