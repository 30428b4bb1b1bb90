#pragma once
// The fields the player makes up from the entry and its place in the playlist (%_length%, ...),
// and the tag fields with a rule of their own: %album artist% (also %albumartist%) falls back to
// the artist, composer or performer; %year% falls back to the year of %date%.
#include <cstdint>
#include <string_view>

#include "player/title_format/title_format.h"

namespace vantory::player {

enum class special_field : uint8_t {
    length,
    length_seconds,
    length_seconds_fp,
    path,
    location,
    filename,
    filename_ext,
    directoryname,
    playlist_number,
    playlist_total,
    album_artist,
    year,
};

// Answers true and sets `field` when `lower_name` ("_length", "album artist") is a special
// field's name.
bool find_special_field(std::string_view lower_name, special_field& field);

// Room for the longest number text a special field makes ("h:mm:ss" with 64-bit hours).
struct special_field_buffer {
    char bytes[40];
};

// Sets `text` to the field's text for `context`, made in `buffer` or viewing the entry's own
// strings, and answers true; answers false when the field is absent.
bool special_field_text(special_field field, const title_format_context& context, special_field_buffer& buffer,
                        std::string_view& text);

}  // namespace vantory::player
