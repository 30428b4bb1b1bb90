#pragma once
// What the end-to-end tests of the command share: a temporary folder of the test's own, a run
// of the built command in it, and the files it leaves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace vantory::testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string quoted(const std::string& argument) {
    std::string out = "'";
    for (const char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Whether `err` holds a report of a sanitizer (address, leak, thread or undefined behaviour),
// which a sanitizer build of the command prints before it stops.
inline bool has_sanitizer_report(const std::string& err) {
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

struct run_result {
    int status;
    std::string out;
    std::string err;
};

class vantory_command : public ::testing::Test {
protected:
    vantory_command() {
        folder = test_folder_path("vantory-cli-" +
                                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~vantory_command() override { fs::remove_all(folder); }

    // Runs vantory in the test's folder with `arguments`, standard input empty, and reference
    // checking on; answers its exit status and what it printed.
    // `environment` is more assignments for the shell, `program` another copy of the command.
    run_result run(const std::vector<std::string>& arguments, const std::string& environment = "",
                   const std::string& program = VANTORY_COMMAND) {
        std::string command = "cd " + quoted(folder.string()) + " && " + shell_limits +
                              " VANTORY_CHECK_REFERENCES=1 " + environment + " " + quoted(program);
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command += " < /dev/null > stdout.bin 2> stderr.txt";
        const int raw = std::system(command.c_str());
        run_result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(folder / "stdout.bin"),
                          read_file(folder / "stderr.txt")};
        fs::remove(folder / "stdout.bin");
        fs::remove(folder / "stderr.txt");
        return result;
    }

    std::vector<std::string> files_left() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    std::string shell_limits;  // shell commands run before each command, such as "ulimit -f 10;"
    const std::string examples = VANTORY_EXAMPLES;
    const std::string golden = std::string(VANTORY_TEST_DATA) + "/golden/";
};

}  // namespace vantory::testing
