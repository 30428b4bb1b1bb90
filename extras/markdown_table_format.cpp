// Markdown: a heading and a GitHub-style table with number, title, artist, album and length.
// Backslash, pipe and every mark that could start emphasis, code, a link or HTML (* _ ` [ ] <
// > & ~) are backslash-escaped, so a cell shows its text as it is; LF line ends.
#include <cmath>

#include "extras/extras_format.h"

namespace vantory::extras {

namespace {

void append_cell(const field_text& text, string_buffer& out) {
    out.append(" ");
    const char* run = text.text;
    const char* const end = text.text + text.length;
    for (const char* at = text.text; at < end; ++at) {
        switch (*at) {
            case '\\': case '|': case '*': case '_': case '`': case '[': case ']': case '<': case '>': case '&':
            case '~':
                out.append(run, int32_t(at - run));
                out.append("\\");
                run = at;
                break;
            default: break;
        }
    }
    out.append(run, int32_t(end - run));
    out.append(" |");
}

class markdown_table_format : public extras_format {
public:
    // Named apart from the example plug-in's "Markdown" list, which may be loaded beside it.
    markdown_table_format()
        : extras_format({"Markdown Table", "Outputs your playlist as a Markdown table", "Markdown|*.md",
                         entry_fields_spec,
                         "# Playlist\n\n"
                         "| # | Title | Artist | Album | Length |\n"
                         "| ---: | --- | --- | --- | ---: |\n",
                         nullptr}) {}

    void format_line(string_buffer& line, int32_t, int32_t) override {
        const int64_t number = number_next_entry();
        rewrite_line(line, [number](const entry_fields& fields, growable_string& out) {
            out.append("| ");
            out.append_decimal(number);
            out.append(" |");
            const field_text& title = fields[entry_field::title];
            append_cell(title.empty() ? fields[entry_field::file_name] : title, out);
            append_cell(fields[entry_field::artist], out);
            append_cell(fields[entry_field::album], out);
            growable_string length;
            if (!std::isnan(fields.seconds())) append_clock(length, fields.seconds(), false);
            append_cell({length.get_text(), length.get_length()}, out);
            out.append("\n");
        });
    }

protected:
    ~markdown_table_format() = default;
};

}  // namespace

output_format* create_markdown_table_format() noexcept { return per_request_object<markdown_table_format>::create(); }

}  // namespace vantory::extras
