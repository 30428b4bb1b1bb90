#pragma once
// Playlist entries made in one call, for the tests that need entries of every shape.
#include <string>
#include <utility>

#include "player/playlist/playlist_entry.h"

namespace vantory::player {

inline playlist_entry make_entry(std::string location, std::string resolved, field_list fields, double length) {
    playlist_entry entry;
    entry.location = std::move(location);
    entry.resolved = std::move(resolved);
    entry.fields = std::move(fields);
    entry.length = length;
    return entry;
}

}  // namespace vantory::player
