#pragma once
// One entry of the player's playlist.
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <string_view>

namespace vantory::player {

struct playlist_entry {
    // The location as the playlist wrote it (or the input path); `%_path%` shows it.
    std::string location;
    // Where the entry is: an absolute, clean local path, or a URL kept as it is.
    std::string resolved;
    // Fields by lower-case name ("artist", "title", "album artist", ...).
    std::map<std::string, std::string, std::less<>> fields;
    // Length in seconds; NaN when unknown.
    double length = std::numeric_limits<double>::quiet_NaN();

    // Answers the field `lower_name` (already lower case), or null when the entry has none.
    const std::string* find_field(std::string_view lower_name) const {
        const auto found = fields.find(lower_name);
        return found == fields.end() ? nullptr : &found->second;
    }
    bool has_known_length() const { return std::isfinite(length) && length > 0; }
};

}  // namespace vantory::player
