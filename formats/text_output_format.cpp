#include "formats/text_output_format.h"

#include <cstdint>
#include <cstddef>
#include <cstring>

#include "formats/visible_bytes.h"
#include "kit/utf8.h"

namespace vantory {

namespace {

constexpr char line_end[] = "\r\n";

bool append_spaces(growable_string& out, int64_t count) {
    static constexpr char spaces[] = "                                                                ";
    constexpr int32_t chunk = int32_t(sizeof spaces - 1);
    for (; count > 0; count -= chunk) {
        if (!out.append_bytes(spaces, count < chunk ? int32_t(count) : chunk)) return false;
    }
    return true;
}

// Re-encodes, in place, the text of `out` from byte `from` on: every character in its
// shortest form, a tab as a space, cut at the first sequence that does not decode. The
// shortest form is never longer than the sequence it came from, so writing never overtakes
// reading.
void reencode_tail(growable_string& out, int32_t from) {
    char* text = out.data();
    const int32_t length = out.get_length();
    int32_t read = from;
    int32_t write = from;
    while (read < length) {
        const auto byte = static_cast<unsigned char>(text[read]);
        if (byte != 0 && byte < 0x80) {
            text[write++] = byte == '\t' ? ' ' : char(byte);
            ++read;
            continue;
        }
        const utf8_sequence sequence = decode_utf8_sequence(text + read);
        if (sequence.length == 0 || sequence.value == 0) break;
        char encoded[6];
        const int encoded_length = encode_utf8(sequence.value, encoded);
        std::memcpy(text + write, encoded, std::size_t(encoded_length));
        read += sequence.length;
        write += encoded_length;
    }
    out.truncate(write);
}

}  // namespace

service_base* text_output_format::query(const class_id&) { return nullptr; }

void text_output_format::get_name(string_buffer& out) { out.replace("Plain Text"); }

bool text_output_format::get_description(string_buffer& out) {
    out.replace("Outputs your playlist to a text file");
    return true;
}

void text_output_format::get_file_types(string_buffer& out) { out.replace("Text|*.txt"); }

bool text_output_format::get_default_format(string_buffer&) { return false; }
bool text_output_format::get_header(string_buffer&) { return false; }
bool text_output_format::get_footer(string_buffer&) { return false; }

void text_output_format::format_line(string_buffer& line, int32_t width, int32_t widest) {
    // Built aside and set at the end, so that running out of memory leaves the line as it was.
    growable_string visible;
    if (!append_visible_bytes(line.get_text(), visible)) return;
    const int64_t padding = width < widest ? int64_t(widest) - width : 0;

    const char* text = visible.get_text();
    const char* last_tab = std::strrchr(text, '\t');
    const int32_t alignment = last_tab ? int32_t(last_tab - text) : visible.get_length();
    const int32_t tail = visible.get_length() - alignment;

    growable_string result;
    // One allocation in the usual case; a failure here shows again in the appends below.
    const int64_t needed = int64_t(visible.get_length()) + padding + 2;
    result.reserve(needed < INT32_MAX ? int32_t(needed) : INT32_MAX - 1);
    if (!result.append_bytes(text, alignment) || !append_spaces(result, padding) ||
        !result.append_bytes(text + alignment, tail)) {
        return;
    }
    reencode_tail(result, result.get_length() - tail);
    if (!result.append_bytes(line_end, 2)) return;
    line.set(result.get_text(), result.get_length());
}

}  // namespace vantory
