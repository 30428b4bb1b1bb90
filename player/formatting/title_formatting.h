#pragma once
// Makes the player's playlist format its entries with the title-formatting language: a spec
// from the component, or the display format when the spec is null. Scripts are compiled once.
#include <cstddef>
#include <string>

#include "player/services/playlist_services.h"
#include "player/title_format/title_format.h"

namespace vantory::player {

// The display format for formats that bring no spec of their own.
inline constexpr const char* default_display_format = "[%artist% - ]$if2(%title%,%_filename%)$tab()[%_length%]";

// Sets `playlist`'s formatter to evaluate title formats, with `display_format` for null specs.
// With `jobs` above 1, a long playlist asked for entry 0, 1, 2, ... in turn with one spec (an
// export) is formatted ahead on that many threads; the entries must not change meanwhile.
void use_title_formatting(playlist_host_service& playlist, const title_format_script& display_format,
                          std::size_t jobs = 1);

}  // namespace vantory::player
