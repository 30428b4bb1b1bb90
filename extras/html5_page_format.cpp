// The HTML5 page: one self-contained UTF-8 document (styles embedded, no script, no outside
// file) with a table of number, title, artist, album and length, and the playlist's statistics
// in the table's foot: "12 tracks, 48:05 · average 4:00 · 1 track of unknown length". Every
// cell isolates its text direction (dir="auto"), so a right-to-left title keeps its row in
// order. Narrow screens drop the album column; print gets a plain black-on-white table.
#include <cmath>

#include "extras/extras_format.h"
#include "extras/markup_escape.h"
#include "kit/utf8.h"

namespace vantory::extras {

namespace {

// Builds the page in three parts: this constant opens the document and the table body,
// `format_line` turns each entry into one row, and `get_footer` closes the body and writes the
// statistics. The rows feed the foot through shared state: the base class's entry count, and the
// count and sum of the known lengths kept here. The text of a cell passes first through
// `append_page_text`, which replaces characters, and then through `append_markup_escaped`.
constexpr char page_head[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="Vantory Extras">
<title>Playlist</title>
<style>
:root {
  color-scheme: light dark;
  --page: #f3f4f7; --card: #ffffff; --ink: #1c2028; --muted: #646b78; --line: #e4e7ec;
  --stripe: #f9fafb; --accent: #3452c7;
}
@media (prefers-color-scheme: dark) {
  :root {
    --page: #14161b; --card: #1d2027; --ink: #e7e9ee; --muted: #9ba2ae; --line: #2d313a;
    --stripe: #21252c; --accent: #91a6ff;
  }
}
* { box-sizing: border-box; }
body {
  margin: 0; background: var(--page); color: var(--ink);
  font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", "Helvetica Neue", Arial, sans-serif;
}
main { max-width: 960px; margin: 0 auto; padding: 36px 24px 48px; }
header { margin: 0 4px 20px; }
.kicker {
  margin: 0; color: var(--accent); font-size: 12px; font-weight: 600; letter-spacing: .12em;
  text-transform: uppercase;
}
h1 { margin: 2px 0 0; font-size: 30px; font-weight: 650; letter-spacing: -.01em; }
/* Fixed columns: a long title wraps in its own cell instead of widening the page. */
table {
  width: 100%; table-layout: fixed; border-collapse: collapse; background: var(--card); border-radius: 12px;
  overflow: hidden; box-shadow: 0 1px 2px rgba(0, 0, 0, .06), 0 6px 20px rgba(0, 0, 0, .05);
}
th, td {
  padding: 11px 14px; text-align: start; vertical-align: baseline;
  border-bottom: 1px solid var(--line); overflow-wrap: anywhere;
}
th.number { width: 3.5rem; }
th.artist { width: 27%; }
th.album { width: 23%; }
th.length { width: 6rem; }
thead th {
  color: var(--muted); font-size: 12px; font-weight: 600; letter-spacing: .06em;
  text-transform: uppercase;
}
tbody tr:nth-child(even) { background: var(--stripe); }
.number, .length {
  text-align: end; white-space: nowrap; color: var(--muted);
  font-variant-numeric: tabular-nums;
}
.title { font-weight: 560; }
.album { color: var(--muted); }
tfoot td { border-bottom: 0; color: var(--muted); font-weight: 500; }
tfoot .total { color: var(--ink); font-weight: 650; }
@media (max-width: 600px) {
  body { font-size: 14px; }
  main { padding: 20px 10px 32px; }
  h1 { font-size: 24px; }
  th, td { padding: 9px 8px; }
  th.number { width: 2.5rem; }
  th.artist { width: 34%; }
  th.length { width: 5rem; }
  .album { display: none; }
}
@media print {
  :root { --page: #fff; --card: #fff; --ink: #000; --muted: #333; --line: #999; --stripe: #fff; --accent: #000; }
  body { font-size: 10pt; }
  main { max-width: none; padding: 0; }
  table { border-radius: 0; box-shadow: none; }
  th, td { padding: 4pt 6pt; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  .album { display: table-cell; }
}
</style>
</head>
<body>
<main>
<header>
<p class="kicker">Vantory</p>
<h1>Playlist</h1>
</header>
<table>
<thead>
<tr><th scope="col" class="number">#</th><th scope="col">Title</th><th scope="col" class="artist">Artist</th><th scope="col" class="album">Album</th><th scope="col" class="length">Length</th></tr>
</thead>
<tbody>
)";

// Starts inside the foot row, because `get_footer` leaves its `colspan="3"` cell open. The two
// empty cells bring the row to the table's five columns, and the album one carries its class so
// that it is hidden together with its column on narrow screens.
constexpr char page_tail[] = R"(</td><td class="album"></td><td class="length"></td></tr>
</tfoot>
</table>
</main>
</body>
</html>
)";

// `one` and `many` bring their own leading space; zero takes the plural, as in "0 tracks".
void append_count(string_buffer& out, int64_t count, const char* one, const char* many) {
    out.append_decimal(count);
    out.append(count == 1 ? one : many);
}

// The fields come as plain text with C0 controls made spaces (extras/entry_fields.h); an HTML5
// parser also refuses DEL, the C1 controls and the noncharacters (U+FDD0 to U+FDEF, and the
// last two of every plane), so they go the same way: a control becomes a space, a
// noncharacter U+FFFD.
void append_page_text(const field_text& text, growable_string& out) {
    // `run` marks the first byte not yet copied, so untouched stretches go out in one append.
    const char* run = text.text;
    const char* const end = text.text + text.length;
    for (const char* at = text.text; at < end;) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte < 0x7F) {
            ++at;
            continue;
        }
        // DEL is a single byte that needs no decoding; as a made-up sequence of length 1 it joins
        // the C1 controls in the range test below.
        const utf8_sequence sequence = byte == 0x7F ? utf8_sequence{1, 0x7F} : decode_utf8_sequence(at);
        const uint32_t value = sequence.value;
        const bool control = value >= 0x7F && value <= 0x9F;
        // The mask drops the lowest bit and the plane number, so U+FFFE, U+FFFF, U+1FFFE and
        // U+1FFFF all match, while U+FFFD gives 0xFFFC and passes.
        const bool noncharacter = (value >= 0xFDD0 && value <= 0xFDEF) || (value & 0xFFFE) == 0xFFFE;
        // Steps at least one byte even when the decoder reports no length; otherwise the loop
        // would never end.
        const int32_t length = sequence.length > 0 ? sequence.length : 1;
        if (control || noncharacter) {
            out.append(run, int32_t(at - run));
            out.append(control ? " " : "\xEF\xBF\xBD");
            // Skips the whole replaced sequence: U+0085 takes two bytes (C2 85) and becomes one
            // space.
            run = at + length;
        }
        at += length;
    }
    out.append(run, int32_t(end - run));
}

// `css_class` may be null for a cell without a class. It is written unescaped, so pass only plain
// literals; `text` must be plain text, since markup in it would be shown literally.
void append_cell(const char* css_class, const field_text& text, string_buffer& out) {
    out.append("<td dir=\"auto\"");
    if (css_class) {
        out.append(" class=\"");
        out.append(css_class);
        out.append("\"");
    }
    out.append(">");
    growable_string clean;
    append_page_text(text, clean);
    append_markup_escaped(clean.get_text(), clean.get_length(), out);
    out.append("</td>");
}

// One object holds the running totals of one page, so it cannot be reused for a second playlist
// without counting the first one's entries again.
class html5_page_format : public extras_format {
public:
    html5_page_format()
        : extras_format({"HTML5 Page", "Outputs your playlist as a modern web page to share", "HTML File|*.html;*.htm",
                         entry_fields_spec, page_head, nullptr}) {}

    // Called after every line: the statistics are those of the lines written.
    bool get_footer(string_buffer& out) override {
        // For three entries, two of them 200 and 280 seconds long, the text is "3 tracks, 8:00 ·
        // average 4:00 · 1 track of unknown length". An empty playlist gives just "0 tracks".
        out.replace("</tbody>\n<tfoot>\n<tr><td colspan=\"3\"><span class=\"total\">");
        append_count(out, entries(), " track", " tracks");
        if (known_ > 0) {
            out.append(", ");
            append_clock(out, total_seconds_, false);
        } else if (entries() > 0) {
            out.append(", length unknown");
        }
        out.append("</span>");
        // The average is taken over the known lengths only, and left out for a single one, where
        // it would repeat the total.
        if (known_ > 1) {
            out.append(" · average ");
            append_clock(out, total_seconds_ / double(known_), false);
        }
        // When no length at all is known, "length unknown" has already said so.
        if (known_ > 0 && entries() > known_) {
            out.append(" · ");
            append_count(out, entries() - known_, " track of unknown length", " tracks of unknown length");
        }
        out.append(page_tail);
        return true;
    }
    void format_line(string_buffer& line, int32_t, int32_t) override {
        // Taken before the split, so a line that cannot be split still uses up its number and
        // counts as one of unknown length in the foot.
        const int64_t number = number_next_entry();
        entry_fields fields;
        if (!split_entry_fields(line, fields)) return;
        const double seconds = fields.seconds();
        // NaN stands for an unknown length; adding it once would make the total NaN for good.
        if (!std::isnan(seconds)) {
            ++known_;
            total_seconds_ += seconds;
        }
        growable_string out;
        out.append("<tr><td dir=\"auto\" class=\"number\">");
        out.append_decimal(number);
        out.append("</td>");
        const field_text& title = fields[entry_field::title];
        append_cell("title", title.empty() ? fields[entry_field::file_name] : title, out);
        append_cell(nullptr, fields[entry_field::artist], out);
        append_cell("album", fields[entry_field::album], out);
        growable_string length;
        // An unknown length leaves the text empty, but the cell is still written to keep the row
        // at five columns.
        if (!std::isnan(seconds)) append_clock(length, seconds, false);
        append_cell("length", {length.get_text(), length.get_length()}, out);
        out.append("</tr>\n");
        // The line is overwritten only now, after the last use of the fields split from it.
        line.set(out.get_text(), out.get_length());
    }

protected:
    ~html5_page_format() = default;

private:
    // Entries with a known length, never more than `entries()`; the divisor of the average.
    int64_t known_ = 0;
    double total_seconds_ = 0.0;
};

}  // namespace

output_format* create_html5_page_format() noexcept { return per_request_object<html5_page_format>::create(); }

}  // namespace vantory::extras
