// JSON (RFC 8259): one array with an object per entry, holding the CSV format's fields:
// number, artist, title, album, track, disc, length ("h:mm:ss"), seconds, path; or the columns
// of a configured display format (extras/display_columns.h) under their names, as strings.
// Numbers are numbers, an unknown field is null; strings are escaped, valid UTF-8.
#include <cmath>

#include "extras/display_columns.h"
#include "extras/extras_format.h"

namespace vantory::extras {

namespace {

// Appends `text` as a JSON string: quote, backslash and control characters escaped, and
// U+2028 and U+2029, which end a line in JavaScript, too.
void append_json_string(const char* text, int32_t length, string_buffer& out) {
    static constexpr char hex[] = "0123456789abcdef";
    out.append("\"");
    const char* run = text;
    const char* const end = text + length;
    for (const char* at = text; at < end; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        const bool line_separator = byte == 0xE2 && end - at >= 3 && static_cast<unsigned char>(at[1]) == 0x80 &&
                                    (static_cast<unsigned char>(at[2]) == 0xA8 || static_cast<unsigned char>(at[2]) == 0xA9);
        if (byte != '"' && byte != '\\' && byte >= 0x20 && !line_separator) continue;
        out.append(run, int32_t(at - run));
        if (byte == '"' || byte == '\\') {
            const char escaped[3] = {'\\', char(byte), '\0'};
            out.append(escaped, 2);
        } else if (line_separator) {
            out.append(static_cast<unsigned char>(at[2]) == 0xA8 ? "\\u2028" : "\\u2029");
            at += 2;
        } else {
            const char escaped[7] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 15], '\0'};
            out.append(escaped, 6);
        }
        run = at + 1;
    }
    out.append(run, int32_t(end - run));
    out.append("\"");
}

void append_text_or_null(const field_text& text, string_buffer& out) {
    if (text.empty()) {
        out.append("null");
    } else {
        append_json_string(text.text, text.length, out);
    }
}

// The number alone when the text starts with one ("3" of "3/12"), else the text, else null.
void append_number_or_text(const field_text& text, string_buffer& out) {
    growable_string number;
    if (leading_number(text, number)) {
        out.append(number.get_text(), number.get_length());
    } else {
        append_text_or_null(text, out);
    }
}

class json_format : public extras_format {
public:
    json_format()
        : extras_format({"JSON", "Outputs your playlist as JSON data, one object per track", "JSON File|*.json",
                         entry_fields_spec, "[", "\n]\n"}) {
        by_columns_ = configured_display_format() && columns_.read(configured_display_format());
    }

    // With a configured display format the entries are formatted with its columns.
    bool get_default_format(string_buffer& out) override {
        if (!by_columns_) return extras_format::get_default_format(out);
        out.replace(columns_.spec());
        return true;
    }

    void format_line(string_buffer& line, int32_t, int32_t) override {
        if (by_columns_) {
            line_cells cells;
            if (!cells.split(line, '\x1f')) return;
            growable_string out;
            out.append(number_next_entry() == 1 ? "\n  {" : ",\n  {");
            for (int32_t cell = 0; cell < cells.count(); ++cell) {
                growable_string name;
                columns_.append_name(cell, name);
                if (cell > 0) out.append(", ");
                append_json_string(name.get_text(), name.get_length(), out);
                out.append(": ");
                append_text_or_null(cells[cell], out);
            }
            out.append("}");
            line.set(out.get_text(), out.get_length());
            return;
        }
        const int64_t number = number_next_entry();
        rewrite_line(line, [number](const entry_fields& fields, growable_string& out) {
            out.append(number == 1 ? "\n  {\"number\": " : ",\n  {\"number\": ");
            out.append_decimal(number);
            out.append(", \"artist\": ");
            append_text_or_null(fields[entry_field::artist], out);
            out.append(", \"title\": ");
            append_text_or_null(fields[entry_field::title], out);
            out.append(", \"album\": ");
            append_text_or_null(fields[entry_field::album], out);
            out.append(", \"track\": ");
            append_number_or_text(fields[entry_field::track_number], out);
            out.append(", \"disc\": ");
            append_number_or_text(fields[entry_field::disc_number], out);
            const double seconds = fields.seconds();
            out.append(", \"length\": ");
            if (std::isnan(seconds)) {
                out.append("null, \"seconds\": null");
            } else {
                out.append("\"");
                append_clock(out, seconds, true);
                out.append("\", \"seconds\": ");
                append_seconds(out, seconds);
            }
            out.append(", \"path\": ");
            growable_string path;
            append_shown_location(fields, path);
            append_text_or_null({path.get_text(), path.get_length()}, out);
            out.append("}");
        });
    }

protected:
    ~json_format() = default;

private:
    display_columns columns_;
    bool by_columns_ = false;
};

}  // namespace

output_format* create_json_format() noexcept { return per_request_object<json_format>::create(); }

}  // namespace vantory::extras
