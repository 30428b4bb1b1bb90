// XSPF version 1: the playlist's title and creator (those of the first entry's playlist), then
// one `track` per entry with its location (a local path as a percent-encoded `file:` URI or
// relative reference, a URL as it is: export/playlist_location.h), title, creator, annotation
// (the comment), album, trackNum and duration (milliseconds), each only when known, in the
// order XSPF gives them; XML-escaped, UTF-8, LF line ends. A CUE sheet's track is a time range
// of its audio file.
#include <cmath>

#include "extras/extras_format.h"
#include "extras/markup_escape.h"

namespace vantory::extras {

namespace {

// A CUE sheet's track is kept as a place in its audio file: a Media Fragments URI time range
// (W3C Media Fragments URI 1.0, "#t=<start>,<end>" in seconds), which a "#" of the file's name
// cannot be mistaken for, since it is percent-encoded. Without a length the range is open.
void append_time_fragment(const entry_fields& fields, string_buffer& uri) {
    const double start = fields.start_seconds();
    const field_text location = fields.location_bytes();
    if (std::isnan(start) || has_url_scheme(location.text, location.length)) return;
    uri.append("#t=");
    append_seconds(uri, start);
    const double length = fields.seconds();
    if (!std::isnan(length)) {
        uri.append(",");
        append_seconds(uri, start + length);
    }
}

class xspf_format : public extras_format {
public:
    xspf_format()
        : extras_format({"XSPF", "Converts your playlist to an XSPF playlist (XML)", "XSPF Playlist|*.xspf",
                         entry_fields_spec,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n",
                         nullptr}) {}

    // The track list is opened by the first entry, after the playlist's own title and creator.
    bool get_footer(string_buffer& out) override {
        out.replace(entries() == 0 ? "  <trackList>\n" : "");
        out.append("  </trackList>\n</playlist>\n");
        return true;
    }

    void format_line(string_buffer& line, int32_t, int32_t) override {
        const bool first = number_next_entry() == 1;
        rewrite_line(line, [this, first](const entry_fields& fields, growable_string& out) {
            const auto element = [&out](const char* indent, const char* name, const field_text& text) {
                if (text.empty()) return;
                out.append(indent);
                out.append("<");
                out.append(name);
                out.append(">");
                append_markup_escaped(text.text, text.length, out);
                out.append("</");
                out.append(name);
                out.append(">\n");
            };
            if (first) {
                element("  ", "title", fields[entry_field::playlist_title]);
                element("  ", "creator", fields[entry_field::playlist_creator]);
                out.append("  <trackList>\n");
            }
            out.append("    <track>\n");
            if (fields.location_bytes().length > 0) {
                growable_string uri;
                append_entry_location(fields, location_form::uri, uri);
                append_time_fragment(fields, uri);
                out.append("      <location>");
                append_markup_escaped(uri.get_text(), uri.get_length(), out);
                out.append("</location>\n");
            }
            element("      ", "title", fields[entry_field::title]);
            element("      ", "creator", fields[entry_field::artist]);
            element("      ", "annotation", fields[entry_field::comment]);
            element("      ", "album", fields[entry_field::album]);
            growable_string number;
            if (leading_number(fields[entry_field::track_number], number)) {
                element("      ", "trackNum", {number.get_text(), number.get_length()});
            }
            const double seconds = fields.seconds();
            if (!std::isnan(seconds)) {
                growable_string duration;
                const int64_t milliseconds = std::llround(std::fmin(seconds, 9.0e12) * 1000.0);
                duration.append_decimal(milliseconds < 1 ? 1 : milliseconds);
                element("      ", "duration", {duration.get_text(), duration.get_length()});
            }
            out.append("    </track>\n");
        });
    }

protected:
    ~xspf_format() = default;
};

}  // namespace

output_format* create_xspf_format() noexcept { return per_request_object<xspf_format>::create(); }

}  // namespace vantory::extras
