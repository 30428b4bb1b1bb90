// XSPF version 1: one `track` per entry with its location (a local path as a percent-encoded
// `file:` URI or relative reference, a URL as it is: export/playlist_location.h), title,
// creator, album, trackNum and duration (milliseconds), each only when known; XML-escaped,
// UTF-8, LF line ends.
#include <cmath>

#include "extras/extras_format.h"
#include "extras/markup_escape.h"

namespace vantory::extras {

namespace {

class xspf_format : public extras_format {
public:
    xspf_format()
        : extras_format({"XSPF", "Converts your playlist to an XSPF playlist (XML)", "XSPF Playlist|*.xspf",
                         entry_fields_spec,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">\n"
                         "  <trackList>\n",
                         "  </trackList>\n</playlist>\n"}) {}

    void format_line(string_buffer& line, int32_t, int32_t) override {
        rewrite_line(line, [this](const entry_fields& fields, growable_string& out) {
            out.append("    <track>\n");
            if (fields.location_bytes().length > 0) {
                growable_string uri;
                append_entry_location(fields, location_form::uri, uri);
                out.append("      <location>");
                append_markup_escaped(uri.get_text(), uri.get_length(), out);
                out.append("</location>\n");
            }
            const auto element = [&out](const char* name, const char* text, int32_t length) {
                if (length == 0) return;
                out.append("      <");
                out.append(name);
                out.append(">");
                append_markup_escaped(text, length, out);
                out.append("</");
                out.append(name);
                out.append(">\n");
            };
            element("title", fields[entry_field::title].text, fields[entry_field::title].length);
            element("creator", fields[entry_field::artist].text, fields[entry_field::artist].length);
            element("album", fields[entry_field::album].text, fields[entry_field::album].length);
            growable_string number;
            if (leading_number(fields[entry_field::track_number], number)) {
                element("trackNum", number.get_text(), number.get_length());
            }
            const double seconds = fields.seconds();
            if (!std::isnan(seconds)) {
                growable_string duration;
                const int64_t milliseconds = std::llround(std::fmin(seconds, 9.0e12) * 1000.0);
                duration.append_decimal(milliseconds < 1 ? 1 : milliseconds);
                element("duration", duration.get_text(), duration.get_length());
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
