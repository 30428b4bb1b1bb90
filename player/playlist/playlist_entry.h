#pragma once
// One entry of the player's playlist.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "player/playlist/field_list.h"

namespace vantory::player {

struct playlist_entry {
    // The location as the playlist wrote it (or the input path); `%_path%` shows it.
    std::string location;
    // Where the entry is: an absolute, clean local path, or a URL kept as it is.
    std::string resolved;
    // Fields by lower-case name ("artist", "title", "album artist", ...).
    field_list fields;
    // Length in seconds; NaN when unknown.
    double length = std::numeric_limits<double>::quiet_NaN();

    // Answers the field `lower_name` (already lower case), or nothing when the entry has none.
    // The view is valid until the fields change.
    std::optional<std::string_view> find_field(std::string_view lower_name) const { return fields.find(lower_name); }
    bool has_known_length() const { return std::isfinite(length) && length > 0; }
};

}  // namespace vantory::player
