#include "player/readers/artist_title.h"

#include "player/readers/text_lines.h"

namespace vantory::player {

namespace {

void set_field(playlist_entry& entry, const char* name, std::string_view value) {
    value = trim_space(value);
    if (!value.empty()) entry.fields[name] = std::string(value);
}

}  // namespace

void set_artist_and_title(std::string_view text, playlist_entry& entry) {
    text = trim_space(text);
    const std::size_t separator = text.find(" - ");
    if (separator == std::string_view::npos) {
        set_field(entry, "title", text);
        return;
    }
    set_field(entry, "artist", text.substr(0, separator));
    set_field(entry, "title", text.substr(separator + 3));
}

}  // namespace vantory::player
