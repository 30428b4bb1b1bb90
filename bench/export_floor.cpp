// The floor of the export benchmark: the least a program must do to write the bytes
// `vantory export` writes for the benchmark's M3U8 playlists, in the Plain Text format (default
// display format) or the HTML format, as a file that replaces its target only when complete.
// One thread; the playlist mapped, not copied; two passes over it (the widths or the
// statistics, then the bytes) with no record kept per entry; the output gathered in one 1 MiB
// buffer; then, as the command does, the new file synced, renamed over the target, and its
// folder synced. It knows only what the benchmark's playlists hold (`#EXTINF:<seconds>,<artist> -
// <title>` and a location per entry); anything else it reads as the command does in the simple
// cases and does not try harder.
//
// Usage: vantory_export_floor text|html PLAYLIST OUTPUT
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "kit/numbers.h"

namespace {

struct record {
    uint32_t artist_start, artist_length;  // artist_length 0: no artist
    uint32_t title_start, title_length;    // title_length 0: no title, the file name stands in
    uint32_t location_start, location_length;
    int32_t seconds;                       // -1: unknown
};

// Gathers the output and writes it a megabyte at a time.
class output_buffer {
public:
    explicit output_buffer(int descriptor) : descriptor_(descriptor), bytes_(new char[capacity]) {}
    void append(std::string_view text) {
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
        if (used_ == capacity) flush();
        bytes_[used_++] = c;
    }
    // Answers false when the file did not take every byte.
    bool flush() {
        for (std::size_t written = 0; ok_ && written < used_;) {
            const ssize_t taken = ::write(descriptor_, bytes_.get() + written, used_ - written);
            ok_ = taken > 0;
            written += ok_ ? std::size_t(taken) : 0;
        }
        used_ = 0;
        return ok_;
    }

private:
    static constexpr std::size_t capacity = std::size_t(1) << 20;
    int descriptor_;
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
    start = uint32_t(part.data() - all.data());
    length = uint32_t(part.size());
}

// Calls `visit(entry)` for each entry of the playlist `all`, in order.
template <typename visitor>
void for_each_entry(std::string_view all, visitor&& visit) {
    record pending{};
    pending.seconds = -1;
    for (std::size_t start = 0; start < all.size();) {
        const void* found = std::memchr(all.data() + start, '\n', all.size() - start);
        const std::size_t end = found ? std::size_t(static_cast<const char*>(found) - all.data()) : all.size();
        std::string_view line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(line);
        start = end + 1;
        if (line.empty()) continue;
        if (line.front() != '#') {
            place(all, line, pending.location_start, pending.location_length);
            visit(pending);
            pending = record{};
            pending.seconds = -1;
        } else if (line.substr(0, 8) == "#EXTINF:") {
            const std::size_t comma = line.find(',');
            int32_t seconds = 0;
            std::size_t digit = 8;
            for (; digit < line.size() && line[digit] >= '0' && line[digit] <= '9'; ++digit) {
                seconds = seconds * 10 + (line[digit] - '0');
            }
            pending.seconds = digit > 8 && seconds > 0 ? seconds : -1;
            if (comma == std::string_view::npos) continue;
            const std::string_view text = trim(line.substr(comma + 1));
            const std::size_t dash = text.find(" - ");
            if (dash == std::string_view::npos) {
                place(all, text, pending.title_start, pending.title_length);
            } else {
                place(all, trim(text.substr(0, dash)), pending.artist_start, pending.artist_length);
                place(all, trim(text.substr(dash + 3)), pending.title_start, pending.title_length);
            }
        }
    }
}

// Counts what it is given, as an output would take it: the visible width of the text.
struct width_counter {
    int32_t width = 0;
    void append(std::string_view text) {
        for (const char c : text) push_back(c);
    }
    void append(const char* text, std::size_t length) { append(std::string_view(text, length)); }
    void push_back(char c) { width += (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
};

// The display text of an entry: "[artist - ]title", the file name standing in for the title.
template <typename output>
void append_name(output& out, std::string_view all, const record& entry, bool with_suffix) {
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
    if (!with_suffix && dot != std::string_view::npos && dot != 0) name = name.substr(0, dot);
    out.append(name);
}

template <typename output>
void append_number(output& out, int64_t value) {
    char digits[24];
    out.append(digits, std::size_t(vantory::write_decimal(value, digits)));
}

template <typename output>
void append_two_digits(output& out, int64_t value) {
    out.push_back(char('0' + value / 10));
    out.push_back(char('0' + value % 10));
}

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

// The width of an entry's line before its padding: the name, then its length.
int32_t line_width(std::string_view all, const record& entry) {
    width_counter counter;
    append_name(counter, all, entry, false);
    if (entry.seconds > 0) append_length(counter, entry.seconds);
    return counter.width;
}

// Plain Text: "name", padding to the widest line, " length", CR LF. The first pass finds the
// widest line, the second writes every line.
void write_text(output_buffer& out, std::string_view all) {
    int32_t widest = 0;
    for_each_entry(all, [&](const record& entry) {
        const int32_t width = line_width(all, entry);
        if (width > widest) widest = width;
    });
    for_each_entry(all, [&](const record& entry) {
        append_name(out, all, entry, false);
        out.append(std::size_t(widest - line_width(all, entry)) + 1, ' ');
        if (entry.seconds > 0) append_length(out, entry.seconds);
        out.append("\r\n");
    });
}

template <typename output>
void append_escaped(output& out, std::string_view text) {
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
void write_html(output_buffer& out, std::string_view all) {
    double total = 0;
    int64_t unknown = 0;
    int64_t count = 0;
    for_each_entry(all, [&](const record& entry) {
        ++count;
        if (entry.seconds > 0) {
            total += entry.seconds;
        } else {
            ++unknown;
        }
    });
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
    const double average = count > 0 ? total / double(count) : 0.0;
    const double average_minutes = double(int64_t(average / 60.0));
    append_number(out, int64_t(average_minutes));
    out.push_back(':');
    append_seconds(out, average - 60.0 * average_minutes);
    out.append("</span><br />\r\nPlaylist length: <span class=\"hilite\">");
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
    const int number_width = vantory::write_decimal(count, total_digits);
    std::string name;
    int64_t number = 0;
    for_each_entry(all, [&](const record& entry) {
        char digits[24];
        const int length = vantory::write_decimal(++number, digits);
        out.append(std::size_t(number_width - length), '0');
        out.append(digits, std::size_t(length));
        out.append(". ");
        name.clear();
        append_name(name, all, entry, true);
        append_escaped(out, name);
        if (entry.seconds > 0) {
            out.append(" (");
            append_length(out, entry.seconds);
            out.push_back(')');
        }
        out.append("<br />\r\n");
    });
    out.append("</div>\r\n<div class=\"hr\"></div>\r\n</body>\r\n</html>");
}

// The folder of `path`, for the new file beside it and the sync after the rename.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

int fail(const char* what) {
    std::perror(what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "text") != 0 && std::strcmp(argv[1], "html") != 0)) {
        std::fprintf(stderr, "usage: vantory_export_floor text|html PLAYLIST OUTPUT\n");
        return 2;
    }
    const int input = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (input < 0 || ::fstat(input, &status) != 0) return fail(argv[2]);
    const std::size_t size = std::size_t(status.st_size);
    void* mapped = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, input, 0);
    if (mapped == MAP_FAILED) return fail(argv[2]);
    if (mapped) ::madvise(mapped, size, MADV_SEQUENTIAL);
    ::close(input);
    const std::string_view all(static_cast<const char*>(mapped), size);

    const std::string target = argv[3];
    const std::string folder = folder_of(target);
    const std::string temporary = folder + "/.floor-" + std::to_string(::getpid()) + ".tmp";
    const int output = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (output < 0) return fail(temporary.c_str());
    {
        output_buffer out(output);
        if (argv[1][0] == 't') {
            write_text(out, all);
        } else {
            write_html(out, all);
        }
        if (!out.flush()) return fail(target.c_str());
    }
    if (::fsync(output) != 0 || ::close(output) != 0 || std::rename(temporary.c_str(), target.c_str()) != 0) {
        return fail(target.c_str());
    }
    const int folder_descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_descriptor < 0 || ::fsync(folder_descriptor) != 0) return fail(folder.c_str());
    ::close(folder_descriptor);
    return 0;
}
