/*
 * Splits one line of text into artist and title fields, trimming first so that a separator at
 * either edge does not count: "Artist - " becomes "Artist -" and is stored whole as the title.
 */
#include "player/readers/artist_title.h"

#include "player/text/text_lines.h"

namespace vantory::player {

namespace {

void set_field(playlist_entry& entry, const char* name, std::string_view value) {
    value = trim_space(value);
    if (!value.empty()) entry.fields.set(name, value);
}

}  // namespace

void set_artist_and_title(std::string_view text, playlist_entry& entry) {
    text = trim_space(text);
    const std::size_t separator = text.find(" - ");
    if (separator == std::string_view::npos) {
        set_field(entry, "title", text);
        return;
    }
    const std::string_view artist = trim_space(text.substr(0, separator));
    // Skips the three bytes of " - ": in "AC/DC - Live" the separator is at 5 and the title starts
    // at 8.
    const std::string_view title = trim_space(text.substr(separator + 3));
    // Both fields in one allocation.
    entry.fields.reserve(entry.fields.byte_size() + field_list::bytes_for("artist", artist) +
                         field_list::bytes_for("title", title));
    set_field(entry, "artist", artist);
    set_field(entry, "title", title);
}

}  // namespace vantory::player
