#pragma once
// Fields a display format or sort key reads that no entry has and the command does not know:
// most likely a typing slip (%artst%), which the language itself renders as "?" without a word.
#include <string>
#include <vector>

#include "player/playlist/compact_playlist.h"
#include "player/title_format/title_format.h"

namespace vantory::cli {

// Answers one warning for each field name `scripts` read that is neither a field of the
// reference (vantory help fields) nor a field of any of `entries`, each name once, in the
// order the scripts read them: "%artst%: no such field; did you mean %artist%?", the nearest
// known name suggested when it is close enough to be a slip.
std::vector<std::string> unknown_field_warnings(const std::vector<const player::title_format_script*>& scripts,
                                                const player::compact_playlist& entries);

}  // namespace vantory::cli
