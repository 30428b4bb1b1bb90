#pragma once
// What the title-format language and the host services read of a playlist entry.
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "player/playlist/compact_fields.h"
#include "player/playlist/playlist_entry.h"

namespace vantory::player {

// One entry as the title-format language and the host services read it. Views a
// compact_playlist (or a playlist_entry) and is valid while that does not change.
struct entry_view {
    std::string_view location;  // as the playlist wrote it
    std::string_view resolved;  // absolute clean path or URL; empty when there is none
    std::string_view fields;    // in the one field encoding (player/playlist/field_encoding.h)
    const compact_fields* names = nullptr;  // the table that numbered the names; null: all in place
    double length = std::numeric_limits<double>::quiet_NaN();

    entry_view() = default;
    entry_view(const playlist_entry& entry)  // NOLINT: a playlist_entry reads as its view
        : location(entry.location), resolved(entry.resolved), fields(entry.fields.packed()), length(entry.length) {}

    std::optional<std::string_view> find_field(std::string_view lower_name) const {
        return compact_fields::find(fields, lower_name, names);
    }
    bool has_known_length() const { return std::isfinite(length) && length > 0; }
};

}  // namespace vantory::player
