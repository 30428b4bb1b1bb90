#pragma once
// What the vantory command was asked to do, read from its arguments.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantory::cli {

enum class command_kind { help, version, formats, export_playlist, about };

struct command_line {
    command_kind kind = command_kind::help;
    std::string format;                         // --format NAME (shown name or 0-based index)
    std::optional<std::string> output;          // -o PATH ("-": standard output)
    std::optional<std::string> display_format;  // --display-format SPEC
    bool no_tags = false;                       // --no-tags
    std::optional<std::size_t> jobs;            // --jobs N (at least 1); none: every core
    std::vector<std::string> plugins;           // --plugin PATH, in order
    bool no_extras = false;                     // --no-extras: the main component only
    std::vector<std::string> inputs;            // playlists, audio files, folders
};

struct parse_result {
    std::optional<command_line> command;  // no value: a usage error
    std::string error;                    // what was wrong, for the user
};

parse_result parse_command_line(const std::vector<std::string>& arguments);

// The text of `vantory --help`.
const char* help_text();

}  // namespace vantory::cli
