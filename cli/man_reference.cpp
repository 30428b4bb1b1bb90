// Prints a part of the man page as scdoc source, made at build time from the tables that the
// command's help is made from too. Usage: vantory_man_reference title-format|export-options|
// component-options|exit-status|environment
#include <cstdio>
#include <string>

#include "cli/command_reference.h"
#include "cli/title_format_reference.h"

int main(int argc, char** argv) {
    using namespace vantory::cli;
    const std::string part = argc == 2 ? argv[1] : "";
    std::string text;
    if (part == "title-format") {
        text = reference_as_scdoc(fields_reference()) + "\n" + reference_as_scdoc(functions_reference());
    } else if (part == "export-options") {
        text = options_as_scdoc(export_options());
    } else if (part == "exit-status") {
        text = exit_statuses_as_scdoc();
    } else if (part == "environment") {
        text = environment_as_scdoc();
    } else {
        std::fprintf(stderr, "vantory_man_reference: unknown part \"%s\"\n", part.c_str());
        return 2;
    }
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
