// XSPF version 1: one `track` per entry with its location (a local path as an absolute
// percent-encoded `file:` URI, a URL as it is), title, creator, album, trackNum and duration
// (milliseconds), each only when known; XML-escaped, UTF-8, LF line ends.
#include <cmath>

#include "extras/extras_format.h"
#include "extras/markup_escape.h"

namespace vantory::extras {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A scheme of two or more characters and a colon, as the player's readers take URLs: "C:" is
// a drive.
bool has_url_scheme(const field_text& location) {
    if (location.length == 0 || !is_ascii_letter(location.text[0])) return false;
    int32_t at = 1;
    while (at < location.length && (is_ascii_letter(location.text[at]) || is_ascii_digit(location.text[at]) ||
                                    location.text[at] == '+' || location.text[at] == '-' || location.text[at] == '.')) {
        ++at;
    }
    return at >= 2 && at < location.length && location.text[at] == ':';
}

// Appends the path as a `file:` URI: "file://" and the path with every byte outside the
// unreserved characters, "/" and ":" percent-encoded ("/a b" gives "file:///a%20b", "C:/x"
// gives "file:///C:/x", "//server/share" gives "file://server/share").
void append_file_uri(const field_text& path, string_buffer& out) {
    static constexpr char hex[] = "0123456789ABCDEF";
    if (path.length > 1 && path.text[0] == '/' && path.text[1] == '/') {
        out.append("file:");
    } else if (path.length > 0 && path.text[0] == '/') {
        out.append("file://");
    } else if (path.length > 1 && path.text[1] == ':') {
        out.append("file:///");
    }  // else a relative reference, resolved against the playlist's own place
    const char* run = path.text;
    const char* const end = path.text + path.length;
    for (const char* at = path.text; at < end; ++at) {
        const char c = *at;
        if (is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' ||
            c == ':') {
            continue;
        }
        out.append(run, int32_t(at - run));
        const auto byte = static_cast<unsigned char>(c);
        const char encoded[4] = {'%', hex[byte >> 4], hex[byte & 15], '\0'};
        out.append(encoded, 3);
        run = at + 1;
    }
    out.append(run, int32_t(end - run));
}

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
        rewrite_line(line, [](const entry_fields& fields, growable_string& out) {
            out.append("    <track>\n");
            const field_text& location = fields[entry_field::location];
            if (!location.empty()) {
                growable_string uri;
                if (has_url_scheme(location)) {
                    uri.set(location.text, location.length);
                } else {
                    append_file_uri(location, uri);
                }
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
