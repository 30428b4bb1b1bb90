// The main of the test programs of the Windows build. GoogleTest's Windows thread-locals
// (SCOPED_TRACE, a failure's reporter) start a watcher thread for each thread that uses one,
// blocked until that thread ends. Wine, ending a process, kills the threads still blocked, and
// now and then crashes doing so (SIGSEGV after "PASSED"). So the tests run on a thread of their
// own: once it has ended, its watchers wake and end too, and the process ends with no other
// thread left.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <thread>

namespace {

// The threads of this process, counted in a snapshot; 0 when none could be taken.
int thread_count() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 1;
    std::thread tests([&] {
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    });
    tests.join();
    // A watcher only frees the ended thread's values: a moment's work. Ten seconds at most, so
    // that a thread a test left running cannot hold the process.
    for (int waited = 0; thread_count() > 1 && waited < 10000; ++waited) Sleep(1);
    return status;
}
