// M3U and M3U8: one location per line; `#` lines are directives or comments.
// A plain path is taken as written, never percent-decoded; a `file:` URL is a URI reference
// from the playlist's own location, percent-decoded (the rules are in player/location.h).
#include <cstring>
#include <string>
#include <utility>

#include "player/readers/artist_title.h"
#include "player/readers/playlist_reader.h"
#include "player/readers/text_lines.h"

namespace vantory::player {

namespace {

// Answers where the text of `#EXTINF:<seconds>[ attributes],<text>` starts: after the first
// comma outside the attributes' quotes, or after the first comma at all when a quote is left
// open; npos when there is no comma.
std::size_t extinf_text_start(std::string_view rest) {
    bool quoted = false;
    for (std::size_t index = 0; index < rest.size(); ++index) {
        if (rest[index] == '"') quoted = !quoted;
        if (rest[index] == ',' && !quoted) return index + 1;
    }
    const std::size_t comma = rest.find(',');
    return comma == std::string_view::npos ? comma : comma + 1;
}

void read_extinf(std::string_view rest, playlist_entry& entry) {
    const std::size_t text_start = extinf_text_start(rest);
    const std::string_view head = rest.substr(0, text_start == std::string_view::npos ? rest.size() : text_start - 1);
    std::size_t seconds_end = 0;
    while (seconds_end < head.size() && head[seconds_end] != ' ' && head[seconds_end] != '\t') ++seconds_end;
    entry.length = parse_seconds(trim_space(head.substr(0, seconds_end)));
    if (text_start != std::string_view::npos) set_artist_and_title(rest.substr(text_start), entry);
}

// Counts the lines that may hold a location: those that do not start with `#`. Only LF is
// taken as a line break here, which makes the count a hint for reserving room, not a bound.
std::size_t likely_location_lines(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t start = 0; start < text.size();) {
        if (text[start] != '#') ++count;
        const void* line_feed = std::memchr(text.data() + start, '\n', text.size() - start);
        if (line_feed == nullptr) break;
        start = std::size_t(static_cast<const char*>(line_feed) - text.data()) + 1;
    }
    return count;
}

// What the directives since the last location said about the next one.
struct pending_directives {
    playlist_entry entry;
    std::size_t extinf_line = 0;     // 0 when no #EXTINF is waiting
    std::size_t directive_line = 0;  // the first waiting directive of any kind; 0 when none
    std::string album;
    std::string artist;
};

bool read_m3u(const reader_input& input, entry_sink& entries, diagnostics& report) {
    const bool utf8_only = input.path.size() >= 5 && equal_no_case(input.path.substr(input.path.size() - 5), ".m3u8");
    std::string decoded;
    const std::string_view text = decode_playlist_text(
        input, utf8_only ? text_encoding::utf8 : text_encoding::utf8_or_windows_1252, decoded, report);
    const location_base base = playlist_folder_base(input);
    // Room for the entries is made once, rather than again and again as they come.
    entries.expect(likely_location_lines(text));

    pending_directives pending;
    bool warned_manifest = false;
    line_splitter lines(text);
    std::string_view line;
    while (lines.next(line)) {
        // What lies before this line is read: the file's copy of it need not stay in memory
        // while the entries are built.
        release_read_bytes(input, text, line.data());
        line = trim_space(line);
        if (line.empty()) continue;
        if (line.front() != '#') {
            playlist_entry& entry = pending.entry;
            // The explicit directives say more than a guess at splitting the #EXTINF text.
            if (!pending.album.empty()) entry.fields.set("album", pending.album);
            if (!pending.artist.empty()) entry.fields.set("artist", pending.artist);
            add_entry(line, base, std::move(entry), input, lines.line_number(), entries, report);
            pending = pending_directives();
            continue;
        }
        if (starts_with_no_case(line, "#EXTINF:")) {
            if (pending.extinf_line != 0) {
                report.warning(input.name, pending.extinf_line,
                               "#EXTINF ignored: another #EXTINF follows before any location");
            }
            pending.entry = playlist_entry();
            read_extinf(line.substr(8), pending.entry);
            pending.extinf_line = lines.line_number();
            if (pending.directive_line == 0) pending.directive_line = lines.line_number();
        } else if (starts_with_no_case(line, "#EXTALB:")) {
            pending.album.assign(trim_space(line.substr(8)));
            if (pending.directive_line == 0) pending.directive_line = lines.line_number();
        } else if (starts_with_no_case(line, "#EXTART:")) {
            pending.artist.assign(trim_space(line.substr(8)));
            if (pending.directive_line == 0) pending.directive_line = lines.line_number();
        } else if (starts_with_no_case(line, "#EXT-X-") && !warned_manifest) {
            report.warning(input.name, lines.line_number(),
                           "#EXT-X- directive: this is a streaming manifest, not a playlist; "
                           "its segments are read as entries");
            warned_manifest = true;
        }
    }
    if (pending.directive_line != 0) {
        report.warning(input.name, pending.directive_line, "directives ignored: no location follows them");
    }
    return true;
}

}  // namespace

extern const playlist_reader m3u_reader{"M3U", ".m3u .m3u8", read_m3u};

}  // namespace vantory::player
