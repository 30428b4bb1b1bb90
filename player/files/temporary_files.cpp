#include "player/files/temporary_files.h"

#include <csignal>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vantory::player {

namespace {

using native_char = std::filesystem::path::value_type;

// A fixed table, so that the signal handler reads it without allocating or locking.
constexpr int slot_count = 16;
constexpr size_t longest_path = 4096;

struct slot {
    volatile std::sig_atomic_t used;
#if defined(_WIN32)
    HANDLE handle;  // the system's, closed without the runtime's locks
#endif
    native_char path[longest_path];
};

slot slots[slot_count];
std::mutex slots_taken;  // between threads; the handler reads the table without it

#if defined(_WIN32)
// Ctrl+C and Ctrl+Break come as console events (see below); SIGTERM only from raise().
const int guarded_signals[] = {SIGTERM};
#else
const int guarded_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
#endif

void remove_temporaries() {
    for (slot& each : slots) {
        if (!each.used) continue;
#if defined(_WIN32)
        // Windows removes no file that is still open.
        CloseHandle(each.handle);
        DeleteFileW(each.path);
#else
        ::unlink(each.path);
#endif
        each.used = 0;
    }
}

extern "C" void remove_temporaries_and_end(int signal_number) {
    remove_temporaries();
    // End as the signal would have: the parent sees which signal it was.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

#if defined(_WIN32)
// Runs on a thread of its own that the system starts, while the others go on writing. The
// process ends at once, as Ctrl+C ends it: ExitProcess would first run the runtime's shutdown,
// which waits for locks that the other threads, stopped wherever they were, may hold (under
// wine such a run once spun for 400 s).
BOOL WINAPI remove_temporaries_on_console_event(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    remove_temporaries();
    TerminateProcess(GetCurrentProcess(), 0xC000013A);  // STATUS_CONTROL_C_EXIT, as Windows ends it
    return TRUE;
}
#endif

void install_handlers() {
#if defined(_WIN32)
    // Ctrl+C that the parent made this process ignore never reaches a handler.
    SetConsoleCtrlHandler(remove_temporaries_on_console_event, TRUE);
#endif
    for (const int signal_number : guarded_signals) {
#if defined(_WIN32)
        const auto previous = std::signal(signal_number, remove_temporaries_and_end);
        if (previous != SIG_DFL) std::signal(signal_number, previous);
#else
        struct sigaction current {};
        if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = remove_temporaries_and_end;
        sigfillset(&handler.sa_mask);
        ::sigaction(signal_number, &handler, nullptr);
#endif
    }
#if !defined(_WIN32)
    // Past `ulimit -f` a write answers EFBIG, which is reported, instead of ending the process.
    struct sigaction file_size {};
    if (::sigaction(SIGXFSZ, nullptr, &file_size) == 0 && file_size.sa_handler == SIG_DFL) {
        file_size.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &file_size, nullptr);
    }
#endif
}

}  // namespace

void guard_temporary_files() {
    static std::once_flag installed;
    std::call_once(installed, install_handlers);
}

#if defined(_WIN32)
signals_held::signals_held() {}
signals_held::~signals_held() {}
#else
namespace {
thread_local int hold_depth = 0;
thread_local sigset_t held_before;
}  // namespace

signals_held::signals_held() {
    if (hold_depth++ > 0) return;
    sigset_t guarded;
    sigemptyset(&guarded);
    for (const int signal_number : guarded_signals) sigaddset(&guarded, signal_number);
    ::pthread_sigmask(SIG_BLOCK, &guarded, &held_before);
}

signals_held::~signals_held() {
    if (--hold_depth > 0) return;
    ::pthread_sigmask(SIG_SETMASK, &held_before, nullptr);
}
#endif

int remember_temporary(const std::filesystem::path& path, int descriptor) {
    const auto& text = path.native();
    if (text.size() >= longest_path) return -1;
    const std::lock_guard<std::mutex> lock(slots_taken);
    for (int index = 0; index < slot_count; ++index) {
        slot& each = slots[index];
        if (each.used) continue;
        std::memcpy(each.path, text.c_str(), (text.size() + 1) * sizeof(native_char));
#if defined(_WIN32)
        each.handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
#else
        (void)descriptor;
#endif
        each.used = 1;
        return index;
    }
    return -1;
}

void forget_temporary(int slot_index) {
    if (slot_index < 0 || slot_index >= slot_count) return;
    const std::lock_guard<std::mutex> lock(slots_taken);
    slots[slot_index].used = 0;
}

}  // namespace vantory::player
