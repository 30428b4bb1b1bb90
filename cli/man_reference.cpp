// Prints the title-formatting reference as scdoc source, for the man page made at build time.
#include <cstdio>
#include <string>

#include "cli/title_format_reference.h"

int main() {
    const std::string text = vantory::cli::reference_as_scdoc(vantory::cli::fields_reference()) + "\n" +
                             vantory::cli::reference_as_scdoc(vantory::cli::functions_reference());
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
