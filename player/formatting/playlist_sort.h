#pragma once
// Sorting the playlist by title-format keys, as people order a music library.
#include <vector>

#include "player/playlist/compact_playlist.h"
#include "player/title_format/title_format.h"

namespace vantory::player {

// Sorts `entries` by the text of each key for them, the first key first and each later one
// breaking the ties of those before it, comparing in natural order (player/text/natural_order.h).
// A date key, one whose text is for every entry a date (YYYY, YYYY-MM or YYYY-MM-DD, maybe
// with a time after `T` or a space) or missing (empty or "?") and for one entry at least a
// date, compares by the year alone; the whole dates break the ties the keys leave, in key
// order. So `2001` and `2001-05-14` are the same year and an album keeps together.
// The sort is stable: entries whose keys are all equal keep their order. `reverse` turns the
// order of the keys around (ties still keep their order); with no keys it reverses the playlist.
// The keys see each entry at its place before sorting (%_playlist_number%).
void sort_playlist(compact_playlist& entries, const std::vector<title_format_script>& keys, bool reverse);

}  // namespace vantory::player
