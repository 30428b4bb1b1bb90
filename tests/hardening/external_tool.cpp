/*
 * Runs shell commands for tests, capturing their output and exit status, and gives them a scratch
 * folder that lasts as long as its object.
 */
#include "tests/hardening/external_tool.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vantory::testing {

#if defined(_WIN32)

// On Windows no program is ever found.
bool has_program(const std::string&) { return false; }
tool_output run_command(const std::string&) { return {}; }
temporary_folder::temporary_folder() = default;

#else

bool has_program(const std::string& program) {
    return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

// Captures standard output only; a command that wants its error text must redirect it with 2>&1.
tool_output run_command(const std::string& command) {
    tool_output result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
    const int status = pclose(pipe);
    // A command that exits with 3 gives 3; one killed by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

temporary_folder::temporary_folder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "vantory-hardening-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name; on failure path_
    // stays empty, which the destructor checks.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

#endif

temporary_folder::~temporary_folder() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string temporary_folder::write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

}  // namespace vantory::testing
