// The file writer's promises that show only in the system calls it makes or in how a process
// ends: the new file and its folder synced around the rename, and named temporary files
// removed when a signal ends the process. The calls are recorded by definitions of fsync,
// linkat and rename in this test program, which stand before the system library's.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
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

// Started by `a_signal_ignored_by_the_parent_stays_ignored` with hang-up ignored, as a shell's
// `nohup` starts a command, this program is that child: it writes the file named by the
// variable, hangs up on itself halfway, and ends 0 only when it lived to put the file in place.
const bool started_as_child = [] {
    const char* target = std::getenv("VANTORY_FILE_WRITER_CHILD");
    if (!target) return false;
    file_writer writer(/*unnamed_files=*/false);
    if (!writer.open(target) || !writer.write("before ", 7)) ::_exit(2);
    ::raise(SIGHUP);
    if (!writer.write("after", 5) || !writer.commit()) ::_exit(3);
    ::_exit(0);
}();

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

// A new file gets the mode the umask leaves of 0666, on either route; a replaced one keeps its own.
TEST_F(file_writer_test, a_new_file_has_the_mode_the_umask_leaves) {
    struct {
        mode_t umask;
        mode_t expected;
    } const cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {0, 0666}};
    for (const bool unnamed : {true, false}) {
        for (const auto& row : cases) {
            const mode_t previous = ::umask(row.umask);
            const fs::path path = folder / ("new-" + std::to_string(row.umask) + (unnamed ? "-u" : "-n"));
            file_writer writer(unnamed);
            const bool written = writer.open(path) && writer.write("x", 1) && writer.commit();
            ::umask(previous);
            ASSERT_TRUE(written) << path;
            struct stat info {};
            ASSERT_EQ(::stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, row.expected) << std::oct << row.umask << (unnamed ? " unnamed" : " named");
        }
    }
    ASSERT_EQ(::chmod((folder / "out.txt").c_str(), 0640), 0);
    const mode_t previous = ::umask(077);
    file_writer writer(/*unnamed_files=*/false);
    const bool replaced = writer.open(folder / "out.txt") && writer.write("new", 3) && writer.commit();
    ::umask(previous);
    ASSERT_TRUE(replaced);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "out.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode_t(0640));
}

// The signal handlers know the named temporary files by a table of 16 slots: files written and
// put in place, or discarded, give their slots back, so the 17th file and every later one of a
// long-running process is still removed when a signal ends it.
TEST_F(file_writer_test, files_after_the_sixteenth_are_still_removed_on_a_signal) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int index = 0; index < 40; ++index) {
            file_writer writer(/*unnamed_files=*/false);
            if (!writer.open(folder / ("done-" + std::to_string(index))) || !writer.write("x", 1)) ::_exit(2);
            if (index % 3 != 0 && !writer.commit()) ::_exit(3);  // every third one is discarded
        }
        file_writer writers[3] = {file_writer(false), file_writer(false), file_writer(false)};
        for (int index = 0; index < 3; ++index) {
            if (!writers[index].open(folder / "out.txt") || !writers[index].write("half", 4)) ::_exit(4);
        }
        ::raise(SIGTERM);
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    for (const std::string& name : names_in(folder)) {
        EXPECT_TRUE(name == "out.txt" || name.rfind("done-", 0) == 0) << name << " was left behind";
    }
    EXPECT_EQ(names_in(folder).size(), 1u + 26u);  // out.txt and the 26 files put in place
    EXPECT_EQ(read(folder / "out.txt"), "old");
}

// A command started with hang-up ignored (nohup) must not be ended by one: the handlers that
// remove temporary files leave an ignored signal ignored.
TEST_F(file_writer_test, a_signal_ignored_by_the_parent_stays_ignored) {
    const std::string target = (folder / "out.txt").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);  // kept across exec, as a parent's ignored signals are
        ::setenv("VANTORY_FILE_WRITER_CHILD", target.c_str(), 1);
        char program[] = "/proc/self/exe";
        char* const arguments[] = {program, nullptr};
        ::execv(program, arguments);
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read(folder / "out.txt"), "before after");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"out.txt"});
}

// A named temporary file picks a name no file has: names left by an earlier process that had
// this process's id, on the very names this one would take next, are passed over on both routes.
TEST_F(file_writer_test, names_left_by_an_earlier_process_do_not_stop_the_write) {
    // The name a new file gets now shows the number the next ones go on from.
    std::size_t next = 0;
    {
        file_writer probe(/*unnamed_files=*/false);
        ASSERT_TRUE(probe.open(folder / "probe"));
        const std::string prefix = ".vantory-" + std::to_string(::getpid()) + "-";
        for (const std::string& name : names_in(folder)) {
            if (name.rfind(prefix, 0) == 0) next = std::stoul(name.substr(prefix.size())) + 1;
        }
        ASSERT_GT(next, 0u) << "no named temporary file seen";
    }
    for (std::size_t counter = next; counter < next + 50; ++counter) {
        std::ofstream(folder / (".vantory-" + std::to_string(::getpid()) + "-" + std::to_string(counter) + ".tmp"))
            << "left";
    }
    for (const bool unnamed : {false, true}) {
        file_writer writer(unnamed);
        ASSERT_TRUE(writer.open(folder / "out.txt")) << writer.failure().error.message();
        ASSERT_TRUE(writer.write(unnamed ? "unnamed" : "named", unnamed ? 7 : 5));
        ASSERT_TRUE(writer.commit()) << writer.failure().error.message();
        EXPECT_EQ(read(folder / "out.txt"), unnamed ? "unnamed" : "named");
    }
}

// What SIGKILL left on a file system without unnamed files is removed by the next write to the
// folder that makes a named file: only files of exactly our name, of a process that is gone
// or whose id a later process has taken, that are plain files of this user. Nothing else.
TEST_F(file_writer_test, temporary_files_left_by_ended_processes_are_removed_by_the_next_write) {
    const auto ended_process = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return long(child);
    };
    const long gone = ended_process();
    const long own = long(::getpid());
    // A process that runs now, started after a file that was last written an hour ago.
    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto name = [](long process, const std::string& rest = "-1.tmp") {
        return ".vantory-" + std::to_string(process) + rest;
    };
    const std::vector<std::string> removed = {name(gone), name(gone, "-4294967.tmp"), name(sleeper, "-2.tmp")};
    const std::vector<std::string> kept = {
        name(own, "-99999.tmp"),       // this process's own
        name(sleeper, "-3.tmp"),       // of a running process, written since it started
        name(gone, "-1.tmp.bak"), name(gone, "-1.TMP"), name(gone, "-01.tmp"), name(gone, "-1-1.tmp"),
        name(gone, "-.tmp"), ".vantory-0" + std::to_string(gone) + "-1.tmp", "vantory-" + std::to_string(gone) + "-1.tmp",
        ".vantory-x-1.tmp", name(gone, "-2.tmp"),  // a folder
        name(gone, "-3.tmp"),                      // a link
        name(gone, "-5.tmp"), name(gone, "-6.tmp"),  // a file with two names
        name(gone, "-7.tmp"),                      // another user's (as root)
    };
    for (const std::string& file : removed) std::ofstream(folder / file) << "left";
    for (const std::string& file : kept) std::ofstream(folder / file) << "not ours to remove";
    fs::remove(folder / name(gone, "-2.tmp"));
    fs::create_directory(folder / name(gone, "-2.tmp"));
    fs::remove(folder / name(gone, "-3.tmp"));
    fs::create_symlink("out.txt", folder / name(gone, "-3.tmp"));
    fs::remove(folder / name(gone, "-6.tmp"));
    fs::create_hard_link(folder / name(gone, "-5.tmp"), folder / name(gone, "-6.tmp"));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((folder / name(gone, "-7.tmp")).c_str(), 65534, 65534), 0);
    } else {
        fs::remove(folder / name(gone, "-7.tmp"));
    }
    fs::last_write_time(folder / name(sleeper, "-2.tmp"), fs::file_time_type::clock::now() - std::chrono::hours(1));

    file_writer writer(/*unnamed_files=*/false);
    ASSERT_TRUE(writer.open(folder / "out.txt")) << writer.failure().error.message();
    ASSERT_TRUE(writer.write("new", 3));
    ASSERT_TRUE(writer.commit()) << writer.failure().error.message();
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);

    std::vector<std::string> expected = kept;
    if (!root) expected.erase(std::find(expected.begin(), expected.end(), name(gone, "-7.tmp")));
    expected.push_back("out.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder), expected);
    EXPECT_EQ(read(folder / "out.txt"), "new");
}

// As a user without privileges: that user's leftovers go, root's stay.
TEST_F(file_writer_test, a_user_removes_only_leftovers_of_their_own) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become user 65534";
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string theirs = ".vantory-" + std::to_string(ended) + "-1.tmp";
    const std::string roots = ".vantory-" + std::to_string(ended) + "-2.tmp";
    std::ofstream(folder / theirs) << "left by user 65534";
    std::ofstream(folder / roots) << "left by root";
    ASSERT_EQ(::chown((folder / theirs).c_str(), 65534, 65534), 0);
    fs::permissions(folder, fs::perms::all);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        file_writer writer(/*unnamed_files=*/false);
        ::_exit(writer.open(folder / "theirs.txt") && writer.write("x", 1) && writer.commit() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{roots, "out.txt", "theirs.txt"}));
}

#if defined(__linux__)
// A descriptor of the process named through /proc (as /dev/stdout names standard output) is
// written through itself, where it stands: a log it appends to keeps what it held, and one
// written so far keeps that too. Reached by a link of the test's own.
TEST_F(file_writer_test, a_descriptor_of_our_own_is_written_where_it_stands_and_never_truncated) {
    const struct {
        const char* what;
        int flags;
        const char* log;     // the file's bytes before it is opened
        const char* before;  // written through the descriptor before the writer opens it
    } rows[] = {
        {"opened for appending (>> log)", O_WRONLY | O_APPEND, "old log\n", ""},
        {"written to before (> log)", O_WRONLY | O_TRUNC, "", "old log\n"},
    };
    for (const auto& row : rows) {
        std::ofstream(folder / "log") << row.log;
        const int descriptor = ::open((folder / "log").c_str(), row.flags | O_CLOEXEC);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::write(descriptor, row.before, std::strlen(row.before)), ssize_t(std::strlen(row.before)));
        fs::remove(folder / "link");
        fs::create_symlink("/proc/self/fd/" + std::to_string(descriptor), folder / "link");
        file_writer writer;
        ASSERT_TRUE(writer.open(folder / "link")) << row.what << ": " << writer.failure().error.message();
        EXPECT_TRUE(writer.in_place()) << row.what;
        ASSERT_TRUE(writer.write("page", 4)) << row.what;
        ASSERT_TRUE(writer.commit()) << row.what;
        EXPECT_EQ(::write(descriptor, "!", 1), 1) << row.what << ": the descriptor stays open";
        ::close(descriptor);
        EXPECT_EQ(read(folder / "log"), "old log\npage!") << row.what;
        EXPECT_TRUE(fs::is_symlink(folder / "link")) << row.what;
    }
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"link", "log", "out.txt"}));
}
#endif

}  // namespace
}  // namespace vantory::player
