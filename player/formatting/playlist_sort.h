#pragma once
// Sorting the playlist by title-format keys, as people order a music library.
#include <vector>

#include "player/playlist/compact_playlist.h"
#include "player/title_format/title_format.h"

namespace vantory::player {

// Sorts `entries` by the text of each key for them, the first key first and each later one
// breaking the ties of those before it, comparing in natural order (player/text/natural_order.h).
// The sort is stable: entries whose keys are all equal keep their order. `reverse` turns the
// order of the keys around (ties still keep their order); with no keys it reverses the playlist.
// The keys see each entry at its place before sorting (%_playlist_number%).
void sort_playlist(compact_playlist& entries, const std::vector<title_format_script>& keys, bool reverse);

}  // namespace vantory::player
