#pragma once
// The "artist - title" text of an M3U #EXTINF line or a PLS TitleN key.
#include <string_view>

#include "player/playlist/playlist_entry.h"

namespace vantory::player {

// Stores `text` in `entry`: split at the first " - " into `artist` and `title`
// ("AC/DC - Back in Black - Live" gives artist "AC/DC"), otherwise all of it as `title`.
// Parts are trimmed; empty ones are not stored, and fields already set are replaced.
void set_artist_and_title(std::string_view text, playlist_entry& entry);

}  // namespace vantory::player
