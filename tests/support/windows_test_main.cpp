// The main of the test programs of the Windows build. GoogleTest's Windows thread-locals
// (SCOPED_TRACE, a failure's reporter) start a watcher thread for each thread that uses one,
// blocked until that thread ends. Wine, ending a process, kills the threads still blocked, and
// now and then crashes doing so (SIGSEGV after "PASSED"). So the tests run on a thread of their
// own: once it has ended, its watchers wake and end too, and the process ends with no other
// thread left.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <set>
#include <thread>

namespace {

// The ids of this process's threads, from a snapshot; empty when none could be taken.
std::set<DWORD> thread_ids() {
    std::set<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    }
    CloseHandle(snapshot);
    return ids;
}

// Whether a thread is left that was not there before the tests ran.
bool new_thread_left(const std::set<DWORD>& before) {
    for (const DWORD id : thread_ids()) {
        if (before.count(id) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::set<DWORD> before = thread_ids();
    int status = 1;
    std::thread tests([&] {
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    });
    tests.join();
    // A watcher only frees the ended thread's values: a moment's work. Two seconds at most, so
    // that a thread a test left running cannot hold the process.
    for (int waited = 0; waited < 2000 && new_thread_left(before); ++waited) Sleep(1);
    return status;
}
