// CSV (RFC 4180): a header row, then one record per entry: number, artist, title, album,
// track, disc, length (h:mm:ss), seconds, path (see `append_shown_location`); or the columns of
// a configured display format (extras/display_columns.h) under their names. Fields holding a
// comma or a quote are quoted, quotes doubled; an unknown field is empty. UTF-8 without
// byte-order mark, CR LF line ends.
#include <cmath>

#include "extras/display_columns.h"
#include "extras/extras_format.h"

namespace vantory::extras {

namespace {

void append_csv_field(const char* text, int32_t length, string_buffer& out) {
    bool quote = false;
    for (int32_t at = 0; at < length && !quote; ++at) {
        quote = text[at] == ',' || text[at] == '"' || text[at] == '\r' || text[at] == '\n';
    }
    if (!quote) {
        out.append(text, length);
        return;
    }
    out.append("\"");
    const char* run = text;
    for (const char* at = text; at < text + length; ++at) {
        if (*at != '"') continue;
        out.append(run, int32_t(at + 1 - run));  // the quote, then its double
        run = at;
    }
    out.append(run, int32_t(text + length - run));
    out.append("\"");
}

// The number alone when the text starts with one ("3" of "3/12"), else the text as it is.
void append_number_field(const field_text& text, string_buffer& out) {
    growable_string number;
    if (leading_number(text, number)) {
        out.append(number.get_text(), number.get_length());
    } else {
        append_csv_field(text.text, text.length, out);
    }
}

class csv_format : public extras_format {
public:
    csv_format()
        : extras_format({"CSV", "Outputs your playlist as a spreadsheet table (comma-separated values)",
                         "CSV File|*.csv", entry_fields_spec,
                         "number,artist,title,album,track,disc,length,seconds,path\r\n", nullptr}) {
        by_columns_ = configured_display_format() && columns_.read(configured_display_format());
    }

    // With a configured display format the entries are formatted with its columns.
    bool get_default_format(string_buffer& out) override {
        if (!by_columns_) return extras_format::get_default_format(out);
        out.replace(columns_.spec());
        return true;
    }
    bool get_header(string_buffer& out) override {
        if (!by_columns_) return extras_format::get_header(out);
        growable_string names;
        for (int32_t column = 0; column < columns_.count(); ++column) {
            growable_string name;
            columns_.append_name(column, name);
            if (column > 0) names.append(",");
            append_csv_field(name.get_text(), name.get_length(), names);
        }
        names.append("\r\n");
        out.replace(names.get_text());
        return true;
    }

    void format_line(string_buffer& line, int32_t, int32_t) override {
        if (by_columns_) {
            line_cells cells;
            if (!cells.split(line, '\x1f')) return;
            growable_string out;
            for (int32_t cell = 0; cell < cells.count(); ++cell) {
                if (cell > 0) out.append(",");
                append_csv_field(cells[cell].text, cells[cell].length, out);
            }
            out.append("\r\n");
            line.set(out.get_text(), out.get_length());
            return;
        }
        const int64_t number = number_next_entry();
        rewrite_line(line, [number](const entry_fields& fields, growable_string& out) {
            const auto text = [&out, &fields](entry_field field) {
                append_csv_field(fields[field].text, fields[field].length, out);
                out.append(",");
            };
            out.append_decimal(number);
            out.append(",");
            text(entry_field::artist);
            text(entry_field::title);
            text(entry_field::album);
            append_number_field(fields[entry_field::track_number], out);
            out.append(",");
            append_number_field(fields[entry_field::disc_number], out);
            out.append(",");
            const double seconds = fields.seconds();
            if (!std::isnan(seconds)) append_clock(out, seconds, true);
            out.append(",");
            if (!std::isnan(seconds)) append_seconds(out, seconds);
            out.append(",");
            growable_string path;
            append_shown_location(fields, path);
            append_csv_field(path.get_text(), path.get_length(), out);
            out.append("\r\n");
        });
    }

protected:
    ~csv_format() = default;

private:
    display_columns columns_;
    bool by_columns_ = false;
};

}  // namespace

output_format* create_csv_format() noexcept { return per_request_object<csv_format>::create(); }

}  // namespace vantory::extras
