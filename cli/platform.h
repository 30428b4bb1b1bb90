#pragma once
// What the command needs of the operating system: its arguments as UTF-8, where it lives,
// whether a stream is a terminal.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace vantory::cli {

// The command's arguments after the program name, as UTF-8.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// The folder of the running executable (UTF-8), or empty when it cannot be told.
std::string executable_folder();

bool is_terminal(std::FILE* stream);

// The processor cores this process may run on (its affinity where the system has one); at
// least 1.
std::size_t available_cores();

// Gives the memory the allocator holds free back to the system, where it can: what the threads
// of a load used and no longer need is then not carried through the export.
void release_free_memory();

// Makes standard output carry bytes unchanged (no line-end translation).
void use_binary_standard_output();

}  // namespace vantory::cli
