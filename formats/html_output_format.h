#pragma once
// The XHTML 1.0 Strict format: a page with the playlist's statistics in its header and one
// line per entry, linking the stylesheet "ambrel.css".
#include <cstdint>

#include "export/output_format.h"
#include "kit/string_buffer.h"

namespace vantory {

// Create through `per_request_object<html_output_format>::create()`; the count starts at 1.
class html_output_format : public output_format {
public:
    // Answers null: the format offers no other view.
    service_base* query(const class_id& id) override;
    // The buffer receives "HTML".
    void get_name(string_buffer& out) override;
    // The buffer receives "Output akin to Corvale"; answers true.
    bool get_description(string_buffer& out) override;
    // The buffer receives "HTML File|*.html;*.htm|PHP File|*.php;*.php3;*.php4;*.php5".
    void get_file_types(string_buffer& out) override;
    // Answers true with the spec "[%_playlist_number%. ][%artist% - ]$if(%title%,%title%,
    // %_filename_ext%)[ '('%_length%')']" (one line, no break after the comma).
    bool get_default_format(string_buffer& out) override;
    // Answers true with the page's head and the statistics of the active playlist, read from
    // the host now: entry count, average and total length, and the count of entries of
    // unknown length (0, below 0, infinite, not a number, or no info) when there are any. An
    // empty playlist's average reads "0:0"; lengths beyond what the whole numbers can show
    // read as the largest value shown. Answers false, the buffer untouched, when the host has
    // no playlist or track handle service or memory cannot be had.
    bool get_header(string_buffer& out) override;
    // Answers true with the text that closes the page; it ends in "</html>" without a line end.
    bool get_footer(string_buffer& out) override;
    // Rewrites `line`: colour-code spans removed, trailing spaces (0x20 only) cut, "&", ">"
    // and "<" written as entities (nothing else escaped), then "<br />" and CR LF. The widths
    // are not used. On memory failure the line is left as it was.
    void format_line(string_buffer& line, int32_t width, int32_t widest) override;

protected:
    ~html_output_format() = default;
};

}  // namespace vantory
