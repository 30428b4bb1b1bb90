#include "tests/support/external_tool.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vantory::testing {

#if defined(_WIN32)

namespace {

std::wstring widen(const std::string& text) { return std::filesystem::u8path(text).wstring(); }

// Wine gives a Unix program it starts neither the pipes of the call nor a process to wait
// for: the shell writes the output to a file and the status to another, by a rename once it
// is done, and the test waits for that rename in the folder.
tool_output run_on_the_unix_side(const std::string& command) {
    tool_output result;
    const temporary_folder folder;
    if (folder.path().empty()) return result;
    const std::string unix_folder = tool_path(folder.path());
    if (unix_folder.empty()) return result;
    std::string script = "(" + command + ") > '" + unix_folder + "/output' < /dev/null; echo $? > '" + unix_folder +
                         "/status.new'; mv '" + unix_folder + "/status.new' '" + unix_folder + "/status'";
    // The command line as Windows splits it into arguments: in quotes, with \ before each quote
    // and the backslashes that precede one doubled.
    std::wstring line = L"sh -c \"";
    std::size_t backslashes = 0;
    for (const wchar_t c : widen(script)) {
        if (c == L'\\') {
            ++backslashes;
        } else {
            if (c == L'"') line.append(backslashes + 1, L'\\');
            backslashes = 0;
        }
        line.push_back(c);
    }
    line.append(backslashes, L'\\');
    line += L"\"";

    const std::wstring wide_folder = widen(folder.path());
    const HANDLE change = FindFirstChangeNotificationW(wide_folder.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        if (change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change);
        return result;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::filesystem::path status_file = std::filesystem::u8path(folder.path()) / "status";
    std::error_code error;
    // Checked at least once a second in case a change is missed; CTest's time limit ends a
    // shell that never finishes.
    while (!std::filesystem::exists(status_file, error)) {
        if (change == INVALID_HANDLE_VALUE) {
            Sleep(50);
        } else if (WaitForSingleObject(change, 1000) == WAIT_OBJECT_0) {
            FindNextChangeNotification(change);
        }
    }
    if (change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change);
    std::ifstream status(status_file);
    if (!(status >> result.status)) result.status = -1;
    std::ifstream output(std::filesystem::u8path(folder.path()) / "output", std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>());
    return result;
}

}  // namespace

bool has_program(const std::string& program) {
    return run_on_the_unix_side("command -v '" + program + "' >/dev/null 2>&1").status == 0;
}

tool_output run_command(const std::string& command) { return run_on_the_unix_side(command); }

std::string tool_path(const std::string& path) {
    // wine_get_unix_file_name (kernel32 under wine) answers memory of the process heap.
    using unix_name_function = char*(__cdecl*)(const wchar_t*);
    const auto unix_name = reinterpret_cast<unix_name_function>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!unix_name) return {};
    char* name = unix_name(widen(path).c_str());
    if (!name) return {};
    std::string answer = name;
    HeapFree(GetProcessHeap(), 0, name);
    return answer;
}

temporary_folder::temporary_folder() {
    static std::atomic<unsigned> made{0};
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            base / ("vantory-tool-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(made++));
        if (std::filesystem::create_directory(folder, error)) {
            path_ = folder.u8string();
            return;
        }
    }
}

#else

bool has_program(const std::string& program) {
    return std::system(("command -v '" + program + "' >/dev/null 2>&1").c_str()) == 0;
}

tool_output run_command(const std::string& command) {
    tool_output result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string tool_path(const std::string& path) { return path; }

temporary_folder::temporary_folder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "vantory-hardening-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

#endif

temporary_folder::~temporary_folder() {
    if (path_.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::u8path(path_), error);
}

std::string temporary_folder::write(const std::string& name, const std::string& bytes) const {
    const std::string file = path_ + "/" + name;
    std::ofstream(std::filesystem::u8path(file), std::ios::binary) << bytes;
    return file;
}

}  // namespace vantory::testing
