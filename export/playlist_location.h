#pragma once
// Locations for formats that write playlists: how an entry's location reaches a format whole,
// and how a playlist line or a URI names that same file again.
//
// The location reaches the format through title formatting (`location_field_spec`): the
// player's resolved location (`%_location%`, else the location as written, `%_path%`) with
// every "%", unit separator (0x1F) and colour-code mark (0x03) percent-encoded, so that the
// bytes of a file name, whatever they are (line breaks, controls, bytes that are no UTF-8),
// survive the line and its colour-code rule. `decode_location_field` gives the bytes back.
//
// Written, a local path at or below the output's folder becomes relative to it, unless
// absolute paths are asked for; any other path stays absolute, and a URL stays as it is.
// A playlist line (M3U, PLS) holds the plain path (on Windows with backslashes, as players
// there write it) where a reader gets it back as it is, and a
// `file:` URL with the bytes percent-encoded where it would not (see
// `needs_file_url`); a URI (XSPF) percent-encodes every byte outside the unreserved
// characters and "/".
#include <cstdint>

#include "vantory/kit/string_buffer.h"

namespace vantory {

// The title-format spec of one location field, as described above; the macro is its literal,
// for specs made of several fields. "%" first, so that the escapes the later pairs write are
// not escaped again.
#define VANTORY_LOCATION_FIELD_SPEC "$replace($if2(%_location%,%_path%),'%','%25',$char(31),'%1F',$char(3),'%03')"
inline constexpr char location_field_spec[] = VANTORY_LOCATION_FIELD_SPEC;

// Sets `out` to the bytes of a location field made with `location_field_spec`: every "%XX"
// with two hex digits becomes its byte, anything else stays as it is. Answers false, `out`
// unusable, when memory ran out.
bool decode_location_field(const char* text, int32_t length, growable_string& out);

// Answers whether `location` starts with a URL scheme: a letter, then letters, digits, "+",
// "-" or ".", two characters or more, then ":" ("C:" is a drive).
bool has_url_scheme(const char* location, int32_t length);

// Answers whether the local path `path` would not come back as it is from a playlist line:
// it holds a control character (below 0x20, or 0x7F), a sequence that is no UTF-8 in
// shortest form, or starts or ends with white space, which readers trim.
bool needs_file_url(const char* path, int32_t length);

// Where the written file is and how its locations are written.
struct location_options {
    // The output's folder (absolute and clean, "/" separators, no "/" at the end except for a
    // root); empty when unknown, and then every path stays absolute.
    growable_string folder;
    // Paths at or below `folder` are written relative to it.
    bool relative = true;

    // Sets `folder` to the folder of the absolute clean file path `output_path` (a Windows path
    // with "\" or "/" separators); an empty or relative path leaves it empty.
    void set_output_path(const char* output_path);
};

enum class location_form : int32_t {
    playlist_line,  // M3U, PLS: the plain path where safe, else a `file:` URL
    uri,            // XSPF: always a URI reference
};

// Appends `location` (the decoded bytes of a location field: a URL, or an absolute or relative
// path) written as `form` with `options`.
void append_location(const char* location, int32_t length, location_form form, const location_options& options,
                     string_buffer& out);

}  // namespace vantory
