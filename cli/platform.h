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

// The threads to use when --jobs is not given: the available cores, but no more than 4 in a
// 32-bit process, whose 2 to 4 GiB of address space each thread's stack and buffers share.
std::size_t default_jobs();

// Keeps the allocator to an arena for each thread a default run starts and one more (eight at
// least), whatever the number of threads: glibc would give each thread one of its own,
// reserving 64 MiB of address space for each. Call before any thread starts; does nothing
// where the allocator has no arenas (Windows).
void limit_allocator_arenas();

// Gives the memory the allocator holds free back to the system, where it can: what the threads
// of a load used and no longer need is then not carried through the export.
void release_free_memory();

// Ends the process with `status` once the standard streams are flushed, leaving what it built
// to the system, which takes back its memory at once: a run of ten million entries would
// otherwise give back its blocks one by one. Returns, doing nothing, in builds that check at
// exit what was left unfreed (the sanitizers'), so that the caller ends as usual.
void end_without_teardown(int status);

// Makes standard output carry bytes unchanged (no line-end translation).
void use_binary_standard_output();

}  // namespace vantory::cli
