#pragma once
// The reference of the command line: its options, exit statuses and environment, in one table
// that `vantory --help` and the man page are both made from, so that they cannot drift apart.
#include <string>
#include <string_view>
#include <vector>

namespace vantory::cli {

struct option_item {
    std::string_view names;    // as the parser takes them: "-f,--format"; a word alone is the inputs
    std::string_view value;    // the value's name, "NAME"; empty for a flag
    std::string_view summary;  // what it does, lower case and without a final stop: --help and the man page
    std::string_view example;  // how it is typed; empty for none
    std::string_view details;  // the rest, scdoc source for the man page only; empty for none
};

// The options of `vantory export`, in the order its help lists them, the inputs last.
const std::vector<option_item>& export_options();
// The options of every command that loads components: export, formats and about.
const std::vector<option_item>& component_options();
// The item whose names hold `name` ("--format"), of either list; null when there is none.
const option_item* find_option(std::string_view name);

struct exit_status_item {
    int status;
    std::string_view summary;  // as for an option
    std::string_view details;  // scdoc source, for the man page only
};
const std::vector<exit_status_item>& exit_statuses();

struct environment_item {
    std::string_view name;
    std::string_view summary;  // as for an option
};
const std::vector<environment_item>& environment();

// An item's line of --help: the summary and the example.
std::string help_text(const option_item& item);
// "Exit status: 0 done, 1 ...", and "Environment: ...", for the foot of --help, unwrapped.
std::string exit_statuses_as_text();
std::string environment_as_text();

// The man page's parts, as scdoc source.
std::string options_as_scdoc(const std::vector<option_item>& options);
std::string exit_statuses_as_scdoc();
std::string environment_as_scdoc();

}  // namespace vantory::cli
