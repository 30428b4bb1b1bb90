#include "formats/built_in_formats.h"

#include <cstdint>
#include <cstring>

#include "export/described_format.h"
#include "formats/html_escape.h"
#include "formats/playlist_statistics.h"
#include "host/interfaces/host_access.h"
#include "kit/string_buffer.h"

namespace vantory {

namespace {

constexpr char page_head[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
    "<html>\r\n"
    "<head>\r\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" />\r\n"
    "<title>ambrel Playlist</title>\r\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"ambrel.css\" />\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<div id=\"ambrel\">ambrel</div>\r\n"
    "<div id=\"ambsub\">playlist</div>\r\n"
    "<div class=\"hr\"></div>\r\n"
    "<div id=\"info\">\r\n"
    "<span class=\"hilite\">\r\n";
constexpr char after_count[] = "</span> tracks in playlist, average track length: <span class=\"hilite\">";
constexpr char after_average[] = "</span><br />\r\nPlaylist length: <span class=\"hilite\">";
constexpr char after_hours[] = "</span> hours <span class=\"hilite\">";
constexpr char after_minutes[] = "</span> minutes <span class=\"hilite\">";
constexpr char after_seconds[] = "</span> seconds.\r\n";
constexpr char before_unknown[] = "<br />\r\n(<span class=\"hilite\">";
constexpr char after_unknown[] = "</span> tracks of unknown length)\r\n";
constexpr char page_list_start[] =
    "</div>\r\n"
    "<div id=\"playlist\">\r\n"
    "<div class=\"hilite\">Playlist files:</div>\r\n";
constexpr char page_tail[] =
    "</div>\r\n"
    "<div class=\"hr\"></div>\r\n"
    "</body>\r\n"
    "</html>";
constexpr char line_end[] = "<br />\r\n";

// Room for every fixed text of the header and the longest form of each of its seven numbers,
// so that building it allocates once and cannot fail half way.
constexpr int32_t header_capacity =
    int32_t(sizeof page_head + sizeof after_count + sizeof after_average + sizeof after_hours +
            sizeof after_minutes + sizeof after_seconds + sizeof before_unknown +
            sizeof after_unknown + sizeof page_list_start) + 7 * 32;

class html_output_format : public described_format {
public:
    // The header is made from the playlist (below); the footer is the page's tail, which ends
    // in "</html>" without a line end.
    html_output_format()
        : described_format({"HTML", "Output akin to Corvale",
                            "HTML File|*.html;*.htm|PHP File|*.php;*.php3;*.php4;*.php5",
                            "[%_playlist_number%. ][%artist% - ]$if(%title%,%title%,%_filename_ext%)[ '('%_length%')']",
                            nullptr, page_tail}) {}

    // Answers true with the page's head and the statistics of the active playlist, read from
    // the host now: entry count, average and total length, and the count of entries of
    // unknown length (0, below 0, infinite, not a number, or no info) when there are any. The
    // entry count is read twice: once for the count shown (which also sizes the handle list)
    // and once, after the lengths, as the average's divisor. An empty playlist's average
    // reads "0:0"; lengths beyond what the whole numbers can show read as the largest value
    // shown. Answers false, the buffer untouched, when the host has no playlist or track
    // handle service or memory cannot be had.
    bool get_header(string_buffer& out) override;
    // Rewrites `line`: colour-code spans removed, trailing spaces (0x20 only) cut, "&", ">"
    // and "<" written as entities (nothing else escaped), then "<br />" and CR LF. The widths
    // are not used. On memory failure the line is left as it was.
    void format_line(string_buffer& line, int32_t width, int32_t widest) override;

protected:
    ~html_output_format() = default;
};

}  // namespace

output_format* create_html_output_format() noexcept { return per_request_object<html_output_format>::create(); }

bool html_output_format::get_header(string_buffer& out) {
    playlist_service* playlist = get_playlist_service();
    track_handle_service* handles = get_track_handle_service();
    if (!playlist || !handles) return false;

    growable_string header;
    if (!header.reserve(header_capacity)) return false;
    header.append(page_head);
    const int32_t shown_count = playlist->get_count();
    header.append_decimal(shown_count);
    header.append(after_count);

    playlist_lengths lengths;
    if (!read_playlist_lengths(*playlist, *handles, shown_count, lengths)) return false;

    // The average is over every entry, those of unknown length included, as the playlist
    // counts them now that the lengths are read; an empty playlist shows an average of 0:0.
    const int32_t count = playlist->get_count();
    const minutes_and_seconds average = split_minutes(count > 0 ? lengths.total / count : 0.0);
    header.append_decimal(average.minutes);
    header.append(":");
    header.append_two_digits(average.seconds);
    header.append(after_average);

    const hours_minutes_and_seconds total = split_hours(lengths.total);
    header.append_decimal(total.hours);
    header.append(after_hours);
    header.append_decimal(total.minutes);
    header.append(after_minutes);
    header.append_two_digits(total.seconds);
    header.append(after_seconds);

    if (lengths.unknown != 0) {
        header.append(before_unknown);
        header.append_decimal(lengths.unknown);
        header.append(after_unknown);
    }
    header.append(page_list_start);

    out.set(header.get_text(), header.get_length());
    return out.get_length() == header.get_length();
}

void html_output_format::format_line(string_buffer& line, int32_t, int32_t) {
    const char* text = line.get_text();
    const int32_t length = line.get_length();
    // Written aside and set at the end, so that running out of memory leaves the line as it
    // was: on the stack when no line of that length can outgrow it (a byte gives at most the
    // five of "&amp;"), else in storage of the size it takes.
    constexpr int64_t room = int64_t(sizeof line_end) + escaping_slack;
    char local[2048];
    char* result = local;
    char* storage = nullptr;
    int32_t unchanged = 0;
    if (int64_t(length) * 5 + room > int64_t(sizeof local)) {
        unchanged = unchanged_prefix(text, length);
        if (unchanged == length) {
            // Nothing to take out or escape: the line only loses its trailing spaces and gains
            // the line end, in place. Should the line not take it, the spaces are put back.
            int32_t kept = length;
            while (kept > 0 && text[kept - 1] == ' ') --kept;
            const int32_t spaces = length - kept;
            line.truncate(kept);
            line.append(line_end, int32_t(sizeof line_end - 1));
            if (int64_t(line.get_length()) != int64_t(kept) + int64_t(sizeof line_end - 1)) {
                line.truncate(kept);
                for (int32_t count = 0; count < spaces; ++count) line.append(" ", 1);
            }
            return;
        }
        const int64_t needed = unchanged + escaped_visible_length(text + unchanged, length - unchanged) + room;
        if (needed > INT32_MAX) {
            count_allocation_failure();  // no text can hold it: the run must not pass the line as done
            return;
        }
        storage = allocate_text_storage(std::size_t(needed));
        if (!storage) return;
        result = storage;
        std::memcpy(result, text, std::size_t(unchanged));
    }
    char* end = write_escaped_visible(text + unchanged, length - unchanged, result + unchanged);
    // An entity ends in ";", so the trailing spaces of the escaped text are those of the text.
    while (end != result && end[-1] == ' ') --end;
    std::memcpy(end, line_end, sizeof line_end - 1);
    end += sizeof line_end - 1;
    line.set(result, int32_t(end - result));
    free_text_storage(storage);
}

}  // namespace vantory
