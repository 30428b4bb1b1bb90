/*
 * Names this process's temporary files and deletes those that ended processes left in a folder.
 * The process id inside each name is what ties a file to its maker: the sweep parses it back out,
 * passes over its own files, checks that the file is one it may delete, and then asks the system
 * about that process. Where the system gives no clear answer, the process counts as running and
 * the file stays. The Windows and POSIX branches supply the same two helpers, and the naming and
 * the parsing must change together.
 */
#include "player/files/leftover_temporaries.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantory::player {

namespace fs = std::filesystem;

namespace {

constexpr char prefix[] = ".vantory-";
constexpr char suffix[] = ".tmp";

// Atomic, so that two threads asking for a name at once get different numbers. It is incremented
// before use, so the first is 1; the parser refuses 0.
std::atomic<unsigned> temporary_counter{0};

long this_process() {
#if defined(_WIN32)
    return long(_getpid());
#else
    return long(::getpid());
#endif
}

// Reads a decimal number without leading zeros from `text` at `at`, up to `end`; answers it, or
// 0 when there is none or it is too long to be a process id or counter.
long read_number(const std::string& text, std::size_t& at, std::size_t end) {
    const std::size_t start = at;
    long value = 0;
    while (at < end && text[at] >= '0' && text[at] <= '9' && at - start < 10) value = value * 10 + (text[at++] - '0');
    // Refusing a leading zero gives each number a single spelling and leaves 0 free to mean
    // failure.
    if (at == start || text[start] == '0' || (at < end && text[at] >= '0' && text[at] <= '9')) return 0;
    return value;
}

// `reused` means the id is alive but belongs to a process younger than the file, so the file's
// maker is gone too.
enum class process_state { running, gone, reused };

#if defined(_WIN32)

process_state state_of(long process, const fs::path& file) {
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(process));
    // Windows reports an id that no process has as an invalid parameter. Another error, such as
    // denied access, does not show that the process ended.
    if (!handle) return GetLastError() == ERROR_INVALID_PARAMETER ? process_state::gone : process_state::running;
    FILETIME created, exited, kernel, user;
    const bool known = GetProcessTimes(handle, &created, &exited, &kernel, &user) != 0;
    CloseHandle(handle);
    if (!known) return process_state::running;
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &attributes)) return process_state::running;
    return CompareFileTime(&created, &attributes.ftLastWriteTime) > 0 ? process_state::reused : process_state::running;
}

bool may_remove(const fs::path& file) {
    std::error_code error;
    // The link itself is examined, not its target. A failed count is not 1, so an error answers
    // false.
    return fs::is_regular_file(fs::symlink_status(file, error)) && fs::hard_link_count(file, error) == 1;
}

#else

// The start of `process` in seconds since the epoch, or -1 where the system does not tell.
double process_start(long process) {
#if defined(__linux__)
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The command name (field 2) may hold spaces and parentheses: count from the last ')'.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(line.substr(name_end + 1));
    std::string field;
    unsigned long long started = 0;
    // The text after the name starts at field 3. Field 22 is the start time in clock ticks since
    // boot.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) started = std::stoull(field);
    }
    std::ifstream system("/proc/stat");
    long long boot = -1;
    for (std::string key; system >> key;) {
        if (key == "btime") {
            system >> boot;
            break;
        }
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (boot < 0 || ticks <= 0 || started == 0) return -1;
    // With a boot time of 1700000000, 12345 ticks and 100 ticks a second, the answer is
    // 1700000123.45.
    return double(boot) + double(started) / double(ticks);
#else
    (void)process;
    return -1;
#endif
}

process_state state_of(long process, const fs::path& file) {
    // Signal 0 delivers nothing and only tests the id. A refusal for lack of permission still
    // means that the process exists, hence the check for ESRCH.
    if (::kill(pid_t(process), 0) != 0 && errno == ESRCH) return process_state::gone;
    struct stat status {};
    if (::lstat(file.c_str(), &status) != 0) return process_state::running;
    // An unknown start is -1 and fails the test below, so the file then stays until its process id
    // is free.
    const double started = process_start(process);
    // The boot time has whole seconds: a second of margin.
    return started >= 0 && started > double(status.st_mtime) + 1.0 ? process_state::reused : process_state::running;
}

bool may_remove(const fs::path& file) {
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
           status.st_uid == ::geteuid();
}

#endif

}  // namespace

fs::path temporary_name_in(const fs::path& folder) {
    const std::string name =
        prefix + std::to_string(this_process()) + "-" + std::to_string(++temporary_counter) + suffix;
    return folder / fs::path(name);
}

long process_of_temporary_name(const std::string& name) {
    const std::size_t prefix_length = sizeof prefix - 1;
    const std::size_t suffix_length = sizeof suffix - 1;
    // At least one character must stand between prefix and suffix, which also keeps the two from
    // overlapping.
    if (name.size() <= prefix_length + suffix_length || name.compare(0, prefix_length, prefix) != 0 ||
        name.compare(name.size() - suffix_length, suffix_length, suffix) != 0) {
        return 0;
    }
    const std::size_t end = name.size() - suffix_length;
    std::size_t at = prefix_length;
    const long process = read_number(name, at, end);
    if (process == 0 || at >= end || name[at] != '-') return 0;
    ++at;
    // In ".vantory-1234-7.tmp" the numbers read are 1234 and 7, and `at` lands on the suffix, so
    // the answer is 1234. Text after the second number makes the name foreign.
    if (read_number(name, at, end) == 0 || at != end) return 0;
    return process;
}

void remove_leftover_temporaries(const fs::path& folder) {
    try {
        std::error_code error;
        const long own = this_process();
        for (fs::directory_iterator item(folder, error), end; !error && item != end; item.increment(error)) {
            const fs::path& path = item->path();
            const auto name = path.filename().u8string();
            const long process = process_of_temporary_name(std::string(name.begin(), name.end()));
            // The name is tested first because it needs no file system call. This process's own
            // files may still be in use by another writer.
            if (process == 0 || process == own || !may_remove(path)) continue;
            if (state_of(process, path) == process_state::running) continue;
            // A failed removal is no error here: the file may already be gone, or waits for a
            // later sweep.
            std::error_code ignored;
            fs::remove(path, ignored);
        }
    } catch (...) {
        // Out of memory, or a process's times unreadable: the leftovers wait for another run.
    }
}

}  // namespace vantory::player
