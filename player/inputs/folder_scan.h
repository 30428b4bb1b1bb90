#pragma once
// Listing the audio files below a folder, the way people keep music folders.
//
// - Each folder's names are taken in natural order (player/text/natural_order.h: `2 - Song`
//   before `10 - Song`, letters without case or accents first), sub-folders and files
//   together: a sub-folder's files come where its name sorts.
// - Names that start with `.` are hidden and skipped (the folder itself may be hidden).
// - Links to folders are followed; a link back to a folder the walk is already inside (same
//   device and inode) is skipped with a warning, and so is a dangling link.
// - Files `choose` answers `ignore` for are not mentioned; those it answers `pass_over` for are
//   listed apart, for the caller to count. A taken name that is no regular file, a name the
//   system will not describe (permission denied, name too long) and a sub-folder that cannot
//   be read each draw a warning with the reason; the walk goes on.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "player/files/path_status.h"
#include "player/playlist/diagnostics.h"

namespace vantory::player {

// What the walk does with a regular file, by its path relative to the folder.
enum class file_choice { take, ignore, pass_over };

struct folder_listing {
    // The paths, relative to the folder and with `/` separators, in the order above; their
    // bytes are in `name_bytes`.
    std::vector<std::string_view> taken;
    std::vector<path_status> taken_status;  // what each taken file was found to be, in that order
    std::vector<std::string> passed_over;
    std::vector<std::unique_ptr<char[]>> name_bytes;
};

// Answers the files below `folder` that `choose` takes or passes over. `name` is `folder` as the
// user wrote it; warnings name what they are about below it. `found()` (may be empty) is
// called for each file taken as it is found. Folders are listed and their names examined on up
// to `jobs` threads, this one among them (`choose` is called on any of them); threads start
// only as there is work for them. The answer, the warnings and the calls of `found` are those
// of one thread, in the same order, all on this thread.
//
// A regular file the folder's listing names as one is taken at the listing's word (its device
// that of its folder, its inode the listing's) unless it may be `output` (a regular file, or
// null): a file on the output's device, or with its inode, is looked at by the system.
folder_listing list_files_below(const std::string& folder, std::string_view name,
                                file_choice (*choose)(std::string_view path), diagnostics& report,
                                const std::function<void()>& found, std::size_t jobs = 1,
                                const path_status* output = nullptr);

}  // namespace vantory::player
