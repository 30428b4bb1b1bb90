#pragma once
// The names of the new files the file writer makes where the system has no unnamed files, and
// the removal of those that a process ended by SIGKILL (or a power cut) left behind: nothing
// can remove them at that moment, so the next export to the same folder does.
#include <filesystem>
#include <string>

namespace vantory::player {

// A new name in `folder` for a file of this process: ".vantory-<process id>-<n>.tmp", with
// n counting up from 1 in the process. Short whatever the target's name, so that a target
// name of NAME_MAX bytes still leaves room for it.
std::filesystem::path temporary_name_in(const std::filesystem::path& folder);

// Answers the process id in `name` when it is exactly such a name (decimal numbers without
// leading zeros), else 0.
long process_of_temporary_name(const std::string& name);

// Removes from `folder` every file with such a name that a process left behind: a regular
// file (not a link, no other name) owned by this process's user, of a process that no longer
// runs, or whose id now belongs to a process started after the file was last written. Files of
// this process, of a process still running, and anything else are left alone, as is the
// folder when it cannot be read. Never throws.
void remove_leftover_temporaries(const std::filesystem::path& folder);

}  // namespace vantory::player
