#pragma once
// Temporary files that must not outlive the process. While one has a name, the handlers of the
// signals that end a process (interrupt, terminate, hang-up, broken pipe; Ctrl+C and Ctrl+Break
// on Windows) remove it before the process ends with that signal (on Windows Ctrl+C and
// Ctrl+Break end it at once, with STATUS_CONTROL_C_EXIT, as they end a console program). A
// file-size limit makes a write fail (and be reported) instead of ending the process.
#include <filesystem>

namespace vantory::player {

// Installs the handlers once per process. A signal that was ignored or had a handler of its
// own keeps it.
void guard_temporary_files();

// Signals held back for the life of the object, so that creating or renaming a temporary file
// and remembering or forgetting its name happen as one step. Does nothing on Windows.
class signals_held {
public:
    signals_held();
    ~signals_held();
    signals_held(const signals_held&) = delete;
    signals_held& operator=(const signals_held&) = delete;
};

// Remembers `path`, open as `descriptor`, as a file to remove; answers its slot, or -1 when
// every slot is taken (the file is then not removed on a signal). Call with signals held.
int remember_temporary(const std::filesystem::path& path, int descriptor);
// Forgets the file of `slot` (-1: none). Call with signals held.
void forget_temporary(int slot);

}  // namespace vantory::player
