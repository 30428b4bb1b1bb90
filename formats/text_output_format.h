#pragma once
// The plain-text format: one line per entry, colour codes removed, each line padded with
// spaces to the widest entry's visible width and ended by CR LF.
#include <cstdint>

#include "export/output_format.h"
#include "kit/string_buffer.h"

namespace vantory {

// Create through `per_request_object<text_output_format>::create()`; the count starts at 1.
class text_output_format : public output_format {
public:
    // Answers null: the format offers no other view.
    service_base* query(const class_id& id) override;
    // The buffer receives "Plain Text".
    void get_name(string_buffer& out) override;
    // The buffer receives "Outputs your playlist to a text file"; answers true.
    bool get_description(string_buffer& out) override;
    // The buffer receives "Text|*.txt".
    void get_file_types(string_buffer& out) override;
    // Answers false: entries use the playlist's own display format.
    bool get_default_format(string_buffer& out) override;
    // Answers false: no header.
    bool get_header(string_buffer& out) override;
    // Answers false: no footer.
    bool get_footer(string_buffer& out) override;
    // Rewrites `line`: colour-code spans removed; the text before the last tab unchanged; then
    // `widest - width` spaces (none when not positive) and one space for that tab; then the
    // text after it, re-encoded in shortest UTF-8 up to its first undecodable sequence; CR LF.
    // Without a tab the spaces go at the end. On memory failure the line is left as it was.
    void format_line(string_buffer& line, int32_t width, int32_t widest) override;

protected:
    ~text_output_format() = default;
};

}  // namespace vantory
