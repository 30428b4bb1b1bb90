// The file writer's promises that show only in the system calls it makes or in how a process
// ends: the new file and its folder synced around the rename, and named temporary files
// removed when a signal ends the process. The calls are recorded by definitions of fsync,
// linkat and rename in this test program, which stand before the system library's.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "player/files/file_writer.h"

namespace {

bool recording = false;
std::vector<std::string> calls;

template <class Function>
Function next_definition(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int descriptor) {
    if (recording) {
        struct stat info {};
        ::fstat(descriptor, &info);
        calls.push_back(S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file");
    }
    static const auto real = next_definition<int (*)(int)>("fsync");
    return real(descriptor);
}

extern "C" int linkat(int from_folder, const char* from, int to_folder, const char* to, int flags) {
    if (recording) calls.push_back("link");
    static const auto real = next_definition<int (*)(int, const char*, int, const char*, int)>("linkat");
    return real(from_folder, from, to_folder, to, flags);
}

extern "C" int rename(const char* from, const char* to) {
    if (recording) calls.push_back("rename");
    static const auto real = next_definition<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

namespace vantory::player {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class file_writer_test : public ::testing::Test {
protected:
    file_writer_test() {
        folder = fs::temp_directory_path() /
                 ("vantory-writer-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "out.txt") << "old";
    }
    ~file_writer_test() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(file_writer_test, the_new_file_is_synced_before_the_rename_and_the_folder_after_it) {
    for (const bool unnamed : {true, false}) {
        file_writer writer(unnamed);
        ASSERT_TRUE(writer.open(folder / "out.txt"));
        ASSERT_TRUE(writer.write("new", 3));
        calls.clear();
        recording = true;
        const bool committed = writer.commit();
        recording = false;
        ASSERT_TRUE(committed);
        const std::vector<std::string> expected =
            unnamed ? std::vector<std::string>{"fsync file", "link", "rename", "fsync folder"}
                    : std::vector<std::string>{"fsync file", "rename", "fsync folder"};
        EXPECT_EQ(calls, expected) << (unnamed ? "unnamed" : "named");
        EXPECT_EQ(read(folder / "out.txt"), "new");
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.txt"});
        std::ofstream(folder / "out.txt") << "old";
    }
}

TEST_F(file_writer_test, a_signal_that_ends_the_process_takes_the_named_temporary_file_with_it) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            file_writer writer(/*unnamed_files=*/false);
            if (!writer.open(folder / "out.txt") || !writer.write("half of it", 10)) ::_exit(2);
            if (names_in(folder).size() != 2) ::_exit(3);  // the temporary file has a name
            ::raise(signal_number);
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal_number) << ": exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal_number);
        EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.txt"}) << strsignal(signal_number);
        EXPECT_EQ(read(folder / "out.txt"), "old") << strsignal(signal_number);
    }
}

TEST_F(file_writer_test, an_unnamed_new_file_leaves_nothing_even_after_sigkill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        file_writer writer;
        if (!writer.open(folder / "out.txt") || !writer.write("half of it", 10)) ::_exit(2);
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(read(folder / "out.txt"), "old");
}

}  // namespace
}  // namespace vantory::player
