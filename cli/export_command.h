#pragma once
// vantory export: checks what the user typed, loads the components and the inputs, sorts, runs
// the chosen output format, and says what it did.
#include "cli/command_line.h"

namespace vantory::cli {

// Answers the command's exit status.
int export_playlist(const command_line& command);

}  // namespace vantory::cli
