#pragma once
// A temporary folder name of one test in one process: tests of several builds may run on one
// machine at once, and a name shared between them would let one test see another's files.
#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace vantory::testing {

// temp/`stem`-<process id>; the caller makes and removes it.
inline std::filesystem::path test_folder_path(const std::string& stem) {
#if defined(_WIN32)
    const int process = _getpid();
#else
    const int process = int(::getpid());
#endif
    return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(process));
}

}  // namespace vantory::testing
