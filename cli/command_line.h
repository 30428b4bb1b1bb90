#pragma once
// What the vantory command was asked to do, read from its arguments.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantory::cli {

enum class command_kind {
    show_text,            // print `text` on standard output and stop: help, the version
    fields_reference,     // vantory help fields
    functions_reference,  // vantory help functions
    formats,
    export_playlist,
    about,
};

// Whether the stylesheet a page links is written beside it.
enum class stylesheet_choice {
    when_linked,  // the default: when the page links it and none is there
    asked,        // --stylesheet: the same, and a word when it is not used
    left_out,     // --no-stylesheet
};

struct command_line {
    command_kind kind = command_kind::show_text;
    std::string text;                           // for show_text
    bool lists_formats = false;                 // show_text is a help that ends with the loaded formats
    std::optional<std::string> format;          // -f NAME: shown name, menu path or index
    std::optional<std::string> output;          // -o PATH ("-": standard output)
    std::optional<std::string> display_format;  // -d SPEC
    std::vector<std::string> sort_keys;         // --sort EXPR, most significant first
    bool reverse = false;                       // --reverse
    bool quiet = false;                         // -q: errors only
    bool no_tags = false;                       // --no-tags
    bool no_cue = false;                        // --no-cue: CUE sheets in folders are not read
    bool verbose = false;                       // --verbose: each file a folder scan skips is named
    std::optional<bool> relative_paths;         // --relative-paths (true), --absolute-paths (false)
    std::optional<std::size_t> jobs;            // --jobs N (at least 1); none: every core
    stylesheet_choice stylesheet = stylesheet_choice::when_linked;
    std::optional<std::string> input_format;    // --input-format NAME, for "-" as an input
    std::vector<std::string> plugins;           // --plugin PATH, in order
    bool no_extras = false;                     // --no-extras: the main component only
    std::vector<std::string> inputs;            // playlists, audio files, folders, "-"
};

struct parse_result {
    std::optional<command_line> command;  // no value: a usage error
    std::string error;                    // what was wrong, for the user
};

// Reads the arguments after the program name. `version` is the text of --version.
parse_result parse_command_line(const std::vector<std::string>& arguments, const std::string& version = "vantory");

}  // namespace vantory::cli
