#pragma once
// How the extras' formats get every field of an entry through the one line of text that the
// export run hands to `format_line`.
//
// Every extras format answers `entry_fields_spec` from `get_default_format`, so its output
// never depends on the user's display format. The spec gives the fields of `entry_field`, in
// that order, each in an optional section (a missing field is empty, never "?"), separated by
// the unit separator U+001F, written `$char(31)`. The player keeps C0 control characters out of
// field values, so in a formatted line the byte 0x1F only ever ends a field.
//
// `format_line` splits the line back with `split_entry_fields`, which also makes each field
// plain text (the location is kept as its own bytes too, see `location_bytes`): colour-code spans removed (the built-in formats' rule, `visible_bytes`), any
// other control byte turned into a space, and a sequence that is not valid UTF-8 (or is U+FFFE
// or U+FFFF, which XML refuses) replaced by U+FFFD. An empty field is an absent one.
//
// A format object lives for one export run, so a format that needs the entry count or totals
// (a PLS footer, the HTML5 page's statistics) counts the lines it rewrote.
#include <cmath>
#include <cstdint>

#include "kit/string_buffer.h"

namespace vantory::extras {

enum class entry_field : int32_t {
    location,      // the absolute, clean local path, or the URL, as plain text (see `location_bytes`)
    artist,
    title,
    album,
    track_number,
    disc_number,
    length,        // seconds, in decimal, maybe with a fraction
    file_name,     // the location's file name without extension, shown when there is no title
    comment,
    grouping,
    playlist_title,    // the title and creator of the playlist the entry was read from
    playlist_creator,
    cue_sheet,  // for a CUE sheet's track: the sheet's path, as plain text (see `cue_sheet_bytes`)
    cue_start,  // and the track's start in seconds
};
constexpr int32_t entry_field_count = 14;

// The title-format spec of the fields above. It prefers the player's millisecond length
// (`%_length_seconds_fp%`), and falls back to the whole seconds on a host without it. The
// location is `location_field_spec`'s, which keeps every byte of it.
extern const char* const entry_fields_spec;

struct field_text {
    const char* text;  // NUL-terminated; "" when the field is absent
    int32_t length;
    bool empty() const { return length == 0; }
};

class entry_fields {
public:
    const field_text& operator[](entry_field field) const { return fields_[int32_t(field)]; }
    // The length in seconds, or NaN when the line holds none above 0.
    double seconds() const;
    // The start of a CUE sheet's track in seconds, or NaN when the entry is no such track.
    double start_seconds() const;
    // The CUE sheet's path as its own bytes, as `location_bytes`; empty when there is none.
    field_text cue_sheet_bytes() const { return {cue_sheet_.get_text(), cue_sheet_.get_length()}; }
    // The location's own bytes, whatever they are (export/playlist_location.h), for formats
    // that write locations; the `location` field is their plain text, for formats that show it.
    field_text location_bytes() const { return {location_.get_text(), location_.get_length()}; }

private:
    friend bool split_entry_fields(const string_buffer& line, entry_fields& out);
    growable_string location_;
    growable_string cue_sheet_;
    growable_string storage_;  // every field, each followed by a NUL
    field_text fields_[entry_field_count] = {};
};

// Splits `line` (made with `entry_fields_spec`) into `out`. Fields the line lacks are absent;
// text after the last field is ignored. Answers false, `out` unusable, when memory ran out.
bool split_entry_fields(const string_buffer& line, entry_fields& out);

// Appends the `length` bytes of the NUL-terminated `text` to `out` as plain text (control bytes
// spaces, bytes that are no UTF-8 U+FFFD, as above). Answers false when memory ran out.
bool append_plain(const char* text, int32_t length, growable_string& out);

// Answers the whole number at the start of `text` ("3" of "3/12", leading zeros dropped) in
// `digits`, or false when `text` does not start with a digit.
bool leading_number(const field_text& text, growable_string& digits);

// Appends `seconds` (above 0) rounded down to whole seconds as "m:ss", or as "h:mm:ss" from one
// hour on or when `with_hours`.
void append_clock(string_buffer& out, double seconds, bool with_hours);

// Appends `seconds` rounded to the millisecond, in decimal without trailing zeros ("245",
// "3725.5", "0.125").
void append_seconds(string_buffer& out, double seconds);

// Answers `seconds` rounded down to whole seconds for formats that hold only those; a known
// length below one second is 1, so that it does not read as unknown. -1 for unknown.
int64_t whole_seconds(double seconds);

}  // namespace vantory::extras
