#include "cli/platform.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <sched.h>
#include <unistd.h>
#include <climits>
#endif

namespace vantory::cli {

void limit_allocator_arenas() {
#if defined(__GLIBC__)
    // One for each thread the default run starts at once, and the main thread's, eight at
    // least: threads that share an arena wait for its lock, and TagLib allocates at every step.
    // A folder of 10,000 tagged FLAC files on 15 threads took 0.35 s with two arenas, more than
    // on one thread (0.24 s); with eight, 80 ms (median of 14 paired runs, 15 busy cores) and
    // 330 ms of processor time, with sixteen 73 ms and 300 ms. Peak memory at 10^7 entries was
    // the same with eight and sixteen (1,180 MiB Plain Text, 1,449 MiB HTML).
    const std::size_t threads = default_jobs() + 1;
    (void)mallopt(M_ARENA_MAX, int(threads > 8 ? threads : 8));
#endif
}

void release_free_memory() {
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

// The leak checkers report at exit: ending before it would leave their runs without a check.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VANTORY_CHECKS_LEAKS_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(leak_sanitizer)
#define VANTORY_CHECKS_LEAKS_AT_EXIT 1
#endif
#endif

void end_without_teardown(int status) {
#if !defined(VANTORY_CHECKS_LEAKS_AT_EXIT)
    std::fflush(nullptr);
    std::_Exit(status);
#else
    (void)status;
#endif
}

#if defined(_WIN32)

namespace {
std::string narrow(const wchar_t* text, int length = -1) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    if (length < 0 && !out.empty()) out.pop_back();  // the terminator
    return out;
}
}  // namespace

std::vector<std::string> utf8_arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(narrow(wide[i]));
    LocalFree(wide);
    return arguments;
}

std::string executable_folder() {
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, DWORD(sizeof path / sizeof path[0]));
    if (length == 0 || length >= sizeof path / sizeof path[0]) return {};
    std::string utf8 = narrow(path, int(length));
    const size_t slash = utf8.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : utf8.substr(0, slash);
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void use_binary_standard_output() { _setmode(_fileno(stdout), _O_BINARY); }

#else

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::string executable_folder() {
    char path[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", path, PATH_MAX);
    if (length <= 0) return {};
    const std::string whole(path, size_t(length));
    const size_t slash = whole.find_last_of('/');
    return slash == std::string::npos ? std::string() : whole.substr(0, slash);
}

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

void use_binary_standard_output() {}

#endif

std::size_t available_cores() {
#if defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
        return std::size_t(CPU_COUNT(&allowed));
    }
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

std::size_t default_jobs() {
    const std::size_t cores = available_cores();
    return sizeof(void*) < 8 && cores > 4 ? 4 : cores;
}

}  // namespace vantory::cli
