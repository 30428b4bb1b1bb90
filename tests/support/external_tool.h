#pragma once
// Running the real clients of the output (a validator, a browser, an encoder) from a test. The
// tools are Linux programs: a test of the Windows build under wine runs them on the Linux side
// too, through wine's start of Unix programs, so that a tool the machine has is used there as well.
#include <string>

namespace vantory::testing {

// Whether `program` can be run from the PATH (of the Linux side, under wine).
bool has_program(const std::string& program);

struct tool_output {
    int status = -1;     // the command's exit status; -1 when it could not be run
    std::string output;  // what it wrote to standard output (and standard error, when asked)
};

// Runs `command` through the shell (/bin/sh) and gathers its standard output.
tool_output run_command(const std::string& command);

// The name by which the shell of run_command() finds the file `path` (UTF-8): the path itself
// on Linux, the Unix name of a Windows path under wine.
std::string tool_path(const std::string& path);

// A new, empty folder under the system's temporary folder, removed with its contents when the
// object goes. `path()` is empty when none could be made.
class temporary_folder {
public:
    temporary_folder();
    ~temporary_folder();
    temporary_folder(const temporary_folder&) = delete;
    temporary_folder& operator=(const temporary_folder&) = delete;

    const std::string& path() const { return path_; }
    // Writes `bytes` to the file `name` in the folder and answers its full path.
    std::string write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

}  // namespace vantory::testing
