#include "player/readers/playlist_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace vantory::player {

std::string decode_playlist_text(const reader_input& input, text_encoding rule, diagnostics& report) {
    decoded_text decoded = decode_text(input.bytes, rule);
    if (decoded.replaced_count > 0) {
        std::string message = "replaced " + std::to_string(decoded.replaced_count) +
                              " invalid or NUL byte sequence(s) of this " +
                              std::string(decoded.source_encoding) +
                              " text with U+FFFD (the first on this line)";
        report.warning(input.name, decoded.first_replaced_line, message);
    }
    return std::move(decoded.text);
}

double parse_seconds(std::string_view text) {
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    if (error != std::errc() || stop != end || !std::isfinite(seconds) || seconds <= 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return seconds;
}

location_base playlist_folder_base(const reader_input& input) {
    location_base base;
    base.folder = parent_folder(input.path);
    return base;
}

bool add_entry(std::string_view written, const location_base& base, playlist_entry entry,
               const reader_input& input, std::size_t line, std::vector<read_entry>& entries,
               diagnostics& report) {
    resolved_location place = resolve_location(written, base);
    if (!place.ok) {
        report.warning(input.name, line, "entry skipped: " + place.problem);
        return false;
    }
    entry.location.assign(written);
    entry.resolved = std::move(place.resolved);
    entries.push_back({std::move(entry), line});
    return true;
}

}  // namespace vantory::player
