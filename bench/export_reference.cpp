// The yardstick of the export benchmark: a minimal one-thread program that writes the bytes
// `vantory export --no-tags` writes for the benchmark's M3U8 playlists, in the Plain Text format
// (default display format) or the HTML format. One read of the whole file, one compact record
// per entry (offsets into the bytes read), the output gathered in one buffer written a
// megabyte at a time. It knows only what the benchmark's playlists hold (`#EXTINF:<seconds>,<artist> -
// <title>` and a location per entry); anything else it reads as the command does in the simple
// cases and does not try harder.
//
// Usage: vantory_export_reference text|html PLAYLIST OUTPUT
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/numbers.h"

namespace {

// Holds offsets instead of text, so a record means something only together with the bytes it was
// read from, and positions must fit in 32 bits.
struct record {
    uint32_t artist_start, artist_length;  // artist_length 0: no artist
    uint32_t title_start, title_length;    // title_length 0: no title, the file name stands in
    uint32_t location_start, location_length;
    int32_t seconds;                       // -1: unknown
};

// Gathers the output and writes it a megabyte at a time.
class output_buffer {
public:
    // The file stays the caller's to close. Nothing is flushed on destruction, so the caller must
    // call flush() at the end or lose the last part.
    explicit output_buffer(std::FILE* file) : file_(file), bytes_(new char[capacity]) {}
    void append(std::string_view text) {
        // Fills the buffer to the brim before writing, so each write made here is a full megabyte.
        // With 10 bytes free, a text of 25 puts in 10, flushes, and goes on with 15. The result of
        // flush() can be ignored, because `ok_` remembers a failure.
        while (text.size() > capacity - used_) {
            const std::size_t part = capacity - used_;
            std::memcpy(bytes_.get() + used_, text.data(), part);
            used_ = capacity;
            flush();
            text.remove_prefix(part);
        }
        std::memcpy(bytes_.get() + used_, text.data(), text.size());
        used_ += text.size();
    }
    void append(const char* text, std::size_t length) { append(std::string_view(text, length)); }
    void append(std::size_t count, char c) {
        for (; count > 0; --count) push_back(c);
    }
    void push_back(char c) {
        // An append may leave the buffer exactly full, so the room is checked before the byte is
        // stored.
        if (used_ == capacity) flush();
        bytes_[used_++] = c;
    }
    // Answers false when the file did not take every byte.
    bool flush() {
        // After one failure nothing more is written and each later call answers false, yet `used_`
        // is still reset so that appending can go on without overrunning the buffer.
        ok_ = ok_ && std::fwrite(bytes_.get(), 1, used_, file_) == used_;
        used_ = 0;
        return ok_;
    }

private:
    static constexpr std::size_t capacity = std::size_t(1) << 20;
    std::FILE* file_;
    std::unique_ptr<char[]> bytes_;
    std::size_t used_ = 0;
    bool ok_ = true;
};

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// Where `part` lies in `all`, as a start and a length.
void place(std::string_view all, std::string_view part, uint32_t& start, uint32_t& length) {
    // `part` must be a view into `all`, since the start is the distance between their pointers. An
    // empty result of trim still points into its source and so passes.
    start = uint32_t(part.data() - all.data());
    length = uint32_t(part.size());
}

// Collects an entry in `pending` from its #EXTINF line, if it has one, and stores it when the
// location line arrives. Other lines starting with '#' are passed over.
std::vector<record> read_records(std::string_view all) {
    std::vector<record> records;
    // Only a first guess at 64 bytes per entry; the vector grows if there are more.
    records.reserve(all.size() / 64);
    record pending{};
    pending.seconds = -1;
    for (std::size_t start = 0; start < all.size();) {
        const void* found = std::memchr(all.data() + start, '\n', all.size() - start);
        // A last line without a newline ends at the end of the bytes, and `start` then lands past
        // it, which stops the loop.
        const std::size_t end = found ? std::size_t(static_cast<const char*>(found) - all.data()) : all.size();
        std::string_view line = all.substr(start, end - start);
        // Has to come before trim, which does not count '\r' as space and would keep the blanks in
        // front of it.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        start = end + 1;
        if (line.empty()) continue;
        if (line.front() != '#') {
            place(all, line, pending.location_start, pending.location_length);
            records.push_back(pending);
            // Starting afresh keeps a location without its own #EXTINF line from inheriting the
            // previous entry's names and length.
            pending = record{};
            pending.seconds = -1;
        } else if (line.substr(0, 8) == "#EXTINF:") {
            const std::size_t comma = line.find(',');
            int32_t seconds = 0;
            std::size_t digit = 8;
            // Reading stops at the first character that is not a digit: "225.7" gives 225, while
            // "-1" gives no digits and so an unknown length.
            for (; digit < line.size() && line[digit] >= '0' && line[digit] <= '9'; ++digit) {
                seconds = seconds * 10 + (line[digit] - '0');
            }
            pending.seconds = digit > 8 && seconds > 0 ? seconds : -1;
            if (comma == std::string_view::npos) continue;
            const std::string_view text = trim(line.substr(comma + 1));
            // The first " - " divides the text, so "A - B - C" becomes artist "A" and title "B -
            // C".
            const std::size_t dash = text.find(" - ");
            if (dash == std::string_view::npos) {
                place(all, text, pending.title_start, pending.title_length);
            } else {
                place(all, trim(text.substr(0, dash)), pending.artist_start, pending.artist_length);
                place(all, trim(text.substr(dash + 3)), pending.title_start, pending.title_length);
            }
        }
    }
    return records;
}

// The display text of an entry: "[artist - ]title", the file name standing in for the title.
template <typename output>
void append_name(output& out, std::string_view all, const record& entry, bool with_suffix) {
    // `output` may be a std::string or the output_buffer: both have the append and push_back forms
    // used by these templates.
    if (entry.artist_length != 0) {
        out.append(all.substr(entry.artist_start, entry.artist_length));
        out.append(" - ");
    }
    if (entry.title_length != 0) {
        out.append(all.substr(entry.title_start, entry.title_length));
        return;
    }
    std::string_view name = all.substr(entry.location_start, entry.location_length);
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // Only a file name loses its suffix, never a title: "/music/song.flac" becomes "song". A dot
    // in first place is kept, so ".hidden" does not become empty.
    if (!with_suffix && dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
    out.append(name);
}

template <typename output>
void append_number(output& out, int64_t value) {
    // Room enough for any int64_t, which takes at most 19 digits and a sign.
    char digits[24];
    out.append(digits, std::size_t(vantory::write_decimal(value, digits)));
}

// `value` must lie in 0 to 99, or the first character is no digit; the callers pass remainders of
// 60.
template <typename output>
void append_two_digits(output& out, int64_t value) {
    out.push_back(char('0' + value / 10));
    out.push_back(char('0' + value % 10));
}

// Hours appear only from 3600 s on, and then the minutes take two digits: 225 gives "3:45" and
// 3725 gives "1:02:05".
template <typename output>
void append_length(output& out, int64_t seconds) {
    if (seconds >= 3600) {
        append_number(out, seconds / 3600);
        out.push_back(':');
        append_two_digits(out, seconds / 60 % 60);
    } else {
        append_number(out, seconds / 60);
    }
    out.push_back(':');
    append_two_digits(out, seconds % 60);
}

int32_t utf8_width(std::string_view text, std::size_t from) {
    int32_t width = 0;
    // Counts the bytes that do not continue a character (10xxxxxx in UTF-8), so a two-byte "é"
    // counts as 1.
    for (std::size_t at = from; at < text.size(); ++at) width += (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
    return width;
}

// Plain Text: "name", padding to the widest line, " length", CR LF.
void write_text(output_buffer& out, std::string_view all, const std::vector<record>& records) {
    std::vector<int32_t> widths(records.size());
    int32_t widest = 0;
    std::string line;
    // A first pass over all entries, because the padding of even the first line depends on the
    // widest one.
    for (std::size_t index = 0; index < records.size(); ++index) {
        line.clear();
        append_name(line, all, records[index], false);
        // The tab is counted but never written: it stands for the one space that separates name
        // and length at the least.
        line.push_back('\t');
        if (records[index].seconds > 0) append_length(line, records[index].seconds);
        widths[index] = utf8_width(line, 0);
        if (widths[index] > widest) widest = widths[index];
    }
    for (std::size_t index = 0; index < records.size(); ++index) {
        append_name(out, all, records[index], false);
        // Lines the lengths up on the right. "Ab" with "3:45" has width 7; if the widest is 11, it
        // gets 5 spaces, and 2 + 5 + 4 is 11 again. The widest line itself gets a single space.
        out.append(std::size_t(widest - widths[index]) + 1, ' ');
        if (records[index].seconds > 0) append_length(out, records[index].seconds);
        out.append("\r\n");
    }
}

template <typename output>
void append_escaped(output& out, std::string_view text) {
    // `run` marks where the text not yet written begins, so plain stretches are copied whole. For
    // "a&b" the output takes "a", then the entity, and the "b" after the loop.
    std::size_t run = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char* entity = text[at] == '&' ? "&amp;" : text[at] == '<' ? "&lt;" : text[at] == '>' ? "&gt;" : nullptr;
        if (!entity) continue;
        out.append(text.substr(run, at - run));
        out.append(entity);
        run = at + 1;
    }
    out.append(text.substr(run));
}

template <typename output>
void append_seconds(output& out, double seconds) {
    char digits[32];
    out.append(digits, std::size_t(vantory::write_two_significant_digits(seconds, digits)));
}

// HTML: the page head with the statistics, one escaped line per entry, the page tail.
void write_html(output_buffer& out, std::string_view all, const std::vector<record>& records) {
    double total = 0;
    int64_t unknown = 0;
    for (const record& entry : records) {
        if (entry.seconds > 0) {
            total += entry.seconds;
        } else {
            // Entries of unknown length add nothing to the total but still count in the average's
            // divisor.
            ++unknown;
        }
    }
    const int64_t count = int64_t(records.size());
    out.append(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n<html>\r\n<head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" />\r\n"
        "<title>ambrel Playlist</title>\r\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"ambrel.css\" />\r\n</head>\r\n<body>\r\n"
        "<div id=\"ambrel\">ambrel</div>\r\n<div id=\"ambsub\">playlist</div>\r\n"
        "<div class=\"hr\"></div>\r\n<div id=\"info\">\r\n<span class=\"hilite\">\r\n");
    append_number(out, count);
    out.append("</span> tracks in playlist, average track length: <span class=\"hilite\">");
    // An empty playlist has an average of 0 instead of a division by zero.
    const double average = count > 0 ? total / double(count) : 0.0;
    const double average_minutes = double(int64_t(average / 60.0));
    append_number(out, int64_t(average_minutes));
    out.push_back(':');
    append_seconds(out, average - 60.0 * average_minutes);
    out.append("</span><br />\r\nPlaylist length: <span class=\"hilite\">");
    // The casts cut off the fraction, and each step works on what the one before left: 7384 s is 2
    // hours, rest 184, then 3 minutes and 4 seconds.
    const double hours = double(int64_t(total / 3600.0));
    const double rest = total - 3600.0 * hours;
    const double minutes = double(int64_t(rest / 60.0));
    append_number(out, int64_t(hours));
    out.append("</span> hours <span class=\"hilite\">");
    append_number(out, int64_t(minutes));
    out.append("</span> minutes <span class=\"hilite\">");
    append_seconds(out, rest - 60.0 * minutes);
    out.append("</span> seconds.\r\n");
    if (unknown != 0) {
        out.append("<br />\r\n(<span class=\"hilite\">");
        append_number(out, unknown);
        out.append("</span> tracks of unknown length)\r\n");
    }
    out.append("</div>\r\n<div id=\"playlist\">\r\n<div class=\"hilite\">Playlist files:</div>\r\n");

    char total_digits[24];
    // Only the digit count is wanted here. Every number is padded to it, so entry 7 of 1000 reads
    // "0007"; no number exceeds the count, so the padding below cannot go negative.
    const int number_width = vantory::write_decimal(count, total_digits);
    std::string name;
    for (std::size_t index = 0; index < records.size(); ++index) {
        char digits[24];
        const int length = vantory::write_decimal(int64_t(index) + 1, digits);
        out.append(std::size_t(number_width - length), '0');
        out.append(digits, std::size_t(length));
        out.append(". ");
        name.clear();
        // The name is gathered in a string first because append_escaped needs it in one piece.
        // Unlike Plain Text, a file name standing in for a title keeps its suffix here.
        append_name(name, all, records[index], true);
        append_escaped(out, name);
        if (records[index].seconds > 0) {
            out.append(" (");
            append_length(out, records[index].seconds);
            out.push_back(')');
        }
        out.append("<br />\r\n");
    }
    out.append("</div>\r\n<div class=\"hr\"></div>\r\n</body>\r\n</html>");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "text") != 0 && std::strcmp(argv[1], "html") != 0)) {
        std::fprintf(stderr, "usage: vantory_export_reference text|html PLAYLIST OUTPUT\n");
        return 2;
    }
    std::FILE* input = std::fopen(argv[2], "rb");
    if (!input) {
        std::perror(argv[2]);
        return 1;
    }
    std::fseek(input, 0, SEEK_END);
    const std::size_t size = std::size_t(std::ftell(input));
    std::fseek(input, 0, SEEK_SET);
    // Must outlive `all` and the records, which only point into it.
    const std::unique_ptr<char[]> bytes(new char[size]);  // not cleared: the read fills it
    const bool read = std::fread(bytes.get(), 1, size, input) == size;
    std::fclose(input);
    if (!read) {
        std::perror(argv[2]);
        return 1;
    }
    const std::string_view all(bytes.get(), size);
    const std::vector<record> records = read_records(all);
    // Opening with "wb" empties the file, so this waits until the whole playlist is in memory.
    std::FILE* output = std::fopen(argv[3], "wb");
    if (!output) {
        std::perror(argv[3]);
        return 1;
    }
    output_buffer out(output);
    // The first letter is enough, as the check above let only "text" and "html" through.
    if (argv[1][0] == 't') {
        write_text(out, all, records);
    } else {
        write_html(out, all, records);
    }
    // The buffer goes out first, then fclose writes what stdio still holds; a failure of either
    // makes the program return 1.
    if (!out.flush() || std::fclose(output) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
