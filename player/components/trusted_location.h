#pragma once
// Where code may be loaded from. A library runs its constructors as soon as it is opened, so
// it is checked before: it must be a regular file, and (on POSIX systems) no one but root and
// the user running the player may have been able to change it, as ssh and sudo check the files
// they trust. Windows gives files access lists instead of owner and mode bits: there only the
// kind of file is checked.
#include <string>

namespace vantory::player {

struct trusted_library {
    std::string real_path;  // absolute, every link resolved: the file to open
    std::string refused;    // empty when it may be loaded; otherwise why not
    bool cannot_open = false;  // refused as missing, out of reach or not a regular file
};

// Checks the library at `path` (UTF-8; a name without a separator is in the working folder):
// it is a regular file (a link to one is followed), owned by root or the effective user and
// writable by no one else, and every folder above its real path is owned by root or the user
// and writable by no one else, or else has the sticky bit (as /tmp), so that no one else can
// replace what is the user's in it. When `folder` is not empty the real file must also be in
// that folder itself, not reached by a link out of it.
trusted_library check_library(const std::string& path, const std::string& folder = {});

// Answers why nothing may be loaded from the components folder `folder` (UTF-8), or empty when
// it may (or when there is no such folder). The folder must be owned by root or the user and
// writable by no one else, sticky bit or not, since every library in it is loaded; the folders
// above it as for a library.
std::string why_untrusted_folder(const std::string& folder);

}  // namespace vantory::player
