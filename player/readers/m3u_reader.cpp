// M3U and M3U8: one location per line; `#` lines are directives or comments. #EXTINF, #EXTALB,
// #EXTART and #EXTGRP describe the next location; #PLAYLIST, before the first, the whole file.
// A plain path is taken as written, never percent-decoded; a `file:` URL is a URI reference
// from the playlist's own location, percent-decoded (the rules are in player/files/location.h).
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "player/readers/artist_title.h"
#include "player/threads/in_order_pool.h"
#include "player/threads/threads_for_work.h"
#include "player/readers/playlist_reader.h"
#include "player/text/text_lines.h"

namespace vantory::player {

namespace {

// Answers where the text of `#EXTINF:<seconds>[ attributes],<text>` starts: after the first
// comma outside the attributes' quotes, or after the first comma at all when a quote is left
// open; npos when there is no comma.
std::size_t extinf_text_start(std::string_view rest) {
    bool quoted = false;
    for (std::size_t index = 0; index < rest.size(); ++index) {
        if (rest[index] == '"') quoted = !quoted;
        if (rest[index] == ',' && !quoted) return index + 1;
    }
    const std::size_t comma = rest.find(',');
    return comma == std::string_view::npos ? comma : comma + 1;
}

void read_extinf(std::string_view rest, playlist_entry& entry) {
    const std::size_t text_start = extinf_text_start(rest);
    const std::string_view head = rest.substr(0, text_start == std::string_view::npos ? rest.size() : text_start - 1);
    std::size_t seconds_end = 0;
    while (seconds_end < head.size() && head[seconds_end] != ' ' && head[seconds_end] != '\t') ++seconds_end;
    entry.length = parse_seconds(trim_space(head.substr(0, seconds_end)));
    if (text_start != std::string_view::npos) set_artist_and_title(rest.substr(text_start), entry);
}

// The lines that may hold a location (those that do not start with `#`; only LF is taken as
// a line break here, which makes the count a hint for reserving room, not a bound), and the
// LFs, found on the same pass.
struct lf_lines {
    std::size_t location_lines = 0;
    std::size_t line_feeds = 0;
};

lf_lines count_lf_lines(std::string_view text) {
    lf_lines counted;
    for (std::size_t start = 0; start < text.size();) {
        if (text[start] != '#') ++counted.location_lines;
        const void* line_feed = std::memchr(text.data() + start, '\n', text.size() - start);
        if (line_feed == nullptr) break;
        ++counted.line_feeds;
        start = std::size_t(static_cast<const char*>(line_feed) - text.data()) + 1;
    }
    return counted;
}

std::size_t likely_location_lines(std::string_view text) { return count_lf_lines(text).location_lines; }

// What the directives since the last location said about the next one.
struct pending_directives {
    playlist_entry entry;
    std::size_t extinf_line = 0;     // 0 when no #EXTINF is waiting
    std::size_t directive_line = 0;  // the first waiting directive of any kind; 0 when none
    std::string album;
    std::string artist;
    std::string grouping;
    std::string extinf_text;  // the text of #EXTINF after its comma
};

// The one warning a streaming manifest gets: whether it was given, and as which message.
struct manifest_warning {
    bool given = false;
    std::size_t message = 0;  // its place among the report's messages
};

// Reads the lines of `text`, which starts at a line start after `lines_before` lines of the
// playlist and holds no directive that belongs to a location after it. `release`: whether the
// file's bytes may be given back as the lines are read.
void read_lines(std::string_view text, std::size_t lines_before, const reader_input& input,
                const location_base& base, std::string_view playlist_title, entry_sink& entries,
                diagnostics& report, manifest_warning& manifest, bool release) {
    pending_directives pending;
    line_splitter lines(text, lines_before);
    std::string_view line;
    while (lines.next(line)) {
        // What lies before this line is read: the file's copy of it need not stay in memory
        // while the entries are built.
        if (release) release_read_bytes(input, text, line.data());
        line = trim_space(line);
        if (line.empty()) continue;
        if (line.front() != '#') {
            playlist_entry& entry = pending.entry;
            // The explicit directives say more than a guess at splitting the #EXTINF text.
            if (!pending.album.empty()) entry.fields.set("album", pending.album);
            if (!pending.artist.empty()) {
                entry.fields.set("artist", pending.artist);
                // "<artist> - <title>" with the artist #EXTART names: the rest is the title, even
                // when the artist holds " - " itself.
                const std::string lead = pending.artist + " - ";
                if (pending.extinf_text.size() > lead.size() && pending.extinf_text.compare(0, lead.size(), lead) == 0) {
                    entry.fields.set("title", trim_space(std::string_view(pending.extinf_text).substr(lead.size())));
                }
            }
            if (!pending.grouping.empty()) entry.fields.set("grouping", pending.grouping);
            if (!playlist_title.empty()) entry.fields.set("playlist title", playlist_title);
            add_entry(line, base, std::move(entry), input, lines.line_number(), entries, report);
            pending = pending_directives();
            continue;
        }
        if (starts_with_no_case(line, "#EXTINF:")) {
            if (pending.extinf_line != 0) {
                report.warning(input.name, pending.extinf_line,
                               "#EXTINF ignored: another #EXTINF follows before any location");
            }
            pending.entry = playlist_entry();
            read_extinf(line.substr(8), pending.entry);
            const std::size_t text_start = extinf_text_start(line.substr(8));
            pending.extinf_text.assign(text_start == std::string_view::npos ? std::string_view()
                                                                           : trim_space(line.substr(8 + text_start)));
            pending.extinf_line = lines.line_number();
            if (pending.directive_line == 0) pending.directive_line = lines.line_number();
        } else if (starts_with_no_case(line, "#EXTALB:")) {
            pending.album.assign(trim_space(line.substr(8)));
            if (pending.directive_line == 0) pending.directive_line = lines.line_number();
        } else if (starts_with_no_case(line, "#EXTART:")) {
            pending.artist.assign(trim_space(line.substr(8)));
            if (pending.directive_line == 0) pending.directive_line = lines.line_number();
        } else if (starts_with_no_case(line, "#EXTGRP:")) {
            pending.grouping.assign(trim_space(line.substr(8)));
            if (pending.directive_line == 0) pending.directive_line = lines.line_number();
        } else if (starts_with_no_case(line, "#EXT-X-") && !manifest.given) {
            manifest = {true, report.items().size()};
            report.warning(input.name, lines.line_number(),
                           "#EXT-X- directive: this is a streaming manifest, not a playlist; "
                           "its segments are read as entries");
        }
    }
    if (pending.directive_line != 0) {
        report.warning(input.name, pending.directive_line, "directives ignored: no location follows them");
    }
}

// A playlist larger than this is read in parts of about this size, on several threads.
constexpr std::size_t part_size = std::size_t(1) << 18;
// The fewest parts worth a thread of their own: checking and counting a part takes about a
// tenth of a millisecond, reading its entries a few milliseconds, and the thread that takes
// the entries in order keeps up with a few readers at most.
constexpr std::size_t parts_scanned_per_thread = 8;
constexpr std::size_t parts_read_per_thread = 4;
constexpr std::size_t parts_ahead_per_thread = 4;

// A run of whole lines of the text, and the number of lines before it.
struct text_part {
    std::string_view text;
    std::size_t lines_before = 0;
};

// Answers the line breaks in `text` as line_splitter counts them (LF, CR LF, or a lone CR),
// given the LFs in it.
std::size_t count_line_breaks(std::string_view text, std::size_t line_feeds) {
    if (text.find('\r') == std::string_view::npos) return line_feeds;
    std::size_t lone_returns = 0;
    for (std::size_t at = text.find('\r'); at != std::string_view::npos; at = text.find('\r', at + 1)) {
        if (at + 1 == text.size() || text[at + 1] != '\n') ++lone_returns;
    }
    return line_feeds + lone_returns;
}

// Splits `text` into parts of about `part_size` bytes, each ending just after the LF of a
// location line, so that no directive is cut off from the location it belongs to, and no line
// break or character is cut in two. Their lines_before are left for scan_parts to find.
std::vector<text_part> split_into_parts(std::string_view text) {
    std::vector<text_part> parts;
    std::size_t start = 0;
    for (std::size_t from = part_size; from < text.size();) {
        const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
        if (!found) break;
        const std::size_t line_feed = std::size_t(static_cast<const char*>(found) - text.data());
        from = line_feed + 1;
        std::size_t line_end = line_feed;
        if (line_end > start && text[line_end - 1] == '\r') --line_end;
        std::size_t line_start = line_end;
        while (line_start > start && text[line_start - 1] != '\n' && text[line_start - 1] != '\r') --line_start;
        const std::string_view line = trim_space(text.substr(line_start, line_end - line_start));
        if (line.empty() || line.front() == '#' || from == text.size()) continue;
        parts.push_back({text.substr(start, from - start), 0});
        start = from;
        from = start + part_size;
    }
    parts.push_back({text.substr(start), 0});
    return parts;
}

// What the passes over the whole text find, summed over its parts.
struct parts_scan {
    bool clean = true;            // every part is UTF-8 with no NUL: the text needs no decoding
    std::size_t location_lines = 0;  // likely_location_lines of the whole text
};

// Passes over the parts on `jobs` threads: sets each part's lines_before, and answers what
// the passes over the whole text would have found. Parts begin at line starts and end after a
// LF, so the sums are those of the whole text.
parts_scan scan_parts(std::vector<text_part>& parts, std::size_t jobs) {
    struct part_counts {
        bool clean = true;
        std::size_t line_breaks = 0;
        std::size_t location_lines = 0;
    };
    std::vector<part_counts> counts(parts.size());
    const auto work = [&](std::size_t index) {
        const std::string_view text = parts[index].text;
        const lf_lines lines = count_lf_lines(text);
        counts[index] = {decodes_to_itself(text), count_line_breaks(text, lines.line_feeds), lines.location_lines};
    };
    // A pass over a part is quick: a thread for every few of them.
    run_in_order(parts.size(), threads_for_work(parts.size(), parts_scanned_per_thread, jobs), parts.size(), work,
                 [](std::size_t) {});
    parts_scan scan;
    std::size_t lines_before = 0;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        parts[index].lines_before = lines_before;
        lines_before += counts[index].line_breaks;
        scan.clean = scan.clean && counts[index].clean;
        scan.location_lines += counts[index].location_lines;
    }
    return scan;
}

// What one part gave: its entries, held by the sink's part, and its messages, with the number
// of messages given before each entry.
class part_result final : public entry_sink {
public:
    explicit part_result(std::unique_ptr<entry_part> part) : part_(std::move(part)) {}

    void expect(std::size_t) override {}
    void add(playlist_entry&& entry, std::size_t line) override {
        messages_before.push_back(report.items().size());
        part_->add(std::move(entry), line);
    }
    entry_part& part() { return *part_; }
    // Empties the result for the next part; on the thread that reads it.
    void clear() {
        part_->clear();
        messages_before.clear();
        report = diagnostics();
        manifest = manifest_warning();
    }

    std::vector<std::size_t> messages_before;  // by entry
    diagnostics report;
    manifest_warning manifest;

private:
    std::unique_ptr<entry_part> part_;
};

// Reads the parts of a large playlist on `input.jobs` threads, and hands their entries and
// messages on in playlist order, as reading it from front to back would.
void read_parts(const std::vector<text_part>& parts, std::string_view text, const reader_input& input,
                const location_base& base, std::string_view playlist_title, entry_sink& entries,
                diagnostics& report) {
    const std::size_t jobs = std::max<std::size_t>(1, threads_for_work(parts.size(), parts_read_per_thread, input.jobs));
    // Parts read ahead for each thread, in slots until this thread takes them in order: with
    // few, one part that takes a thread longer (or a thread the system lets wait) stops the
    // others once they have filled the slots.
    const std::size_t slots = jobs * parts_ahead_per_thread;
    std::vector<part_result> results;
    results.reserve(slots);
    for (std::size_t slot = 0; slot < slots; ++slot) results.emplace_back(entries.start_part());
    bool warned_manifest = false;
    const auto work = [&](std::size_t index) {
        part_result& result = results[index % results.size()];
        result.clear();
        read_lines(parts[index].text, parts[index].lines_before, input, base, playlist_title, result, result.report,
                   result.manifest, false);
    };
    const auto apply = [&](std::size_t index) {
        part_result& result = results[index % results.size()];
        const std::vector<diagnostic>& messages = result.report.items();
        std::size_t next_message = 0;
        const auto give_messages_until = [&](std::size_t end) {
            for (; next_message < end; ++next_message) {
                // A streaming manifest is warned about once in the whole file.
                const bool manifest = result.manifest.given && result.manifest.message == next_message;
                if (manifest && warned_manifest) continue;
                warned_manifest = warned_manifest || manifest;
                report.add(messages[next_message]);
            }
        };
        for (std::size_t entry = 0; entry < result.messages_before.size(); ++entry) {
            give_messages_until(result.messages_before[entry]);
            entries.add_from_part(result.part(), entry);
        }
        give_messages_until(messages.size());
        // The slot is emptied by the thread that works on it next, not here: freeing a part's
        // texts would hold up the calling thread, through which every entry passes.
        const std::string_view part = parts[index].text;
        release_read_bytes(input, text, part.data() + part.size());
    };
    run_in_order(parts.size(), jobs, results.size(), work, apply);
}

// Answers the text of the `#PLAYLIST:` line among the lines before the first location, the
// title of the whole playlist; empty when there is none.
std::string_view playlist_title_of(std::string_view text) {
    line_splitter lines(text);
    std::string_view line;
    while (lines.next(line)) {
        line = trim_space(line);
        if (line.empty()) continue;
        if (line.front() != '#') break;
        if (starts_with_no_case(line, "#PLAYLIST:")) return trim_space(line.substr(10));
    }
    return {};
}

bool read_m3u(const reader_input& input, entry_sink& entries, diagnostics& report) {
    const location_base base = playlist_folder_base(input);
    const bool large = input.jobs > 1 && input.bytes.size() > 2 * part_size;
    const bool utf16 = input.bytes.substr(0, 2) == "\xFF\xFE" || input.bytes.substr(0, 2) == "\xFE\xFF";
    if (large && !utf16) {
        // A large clean file is checked, counted and read a part at a time on the threads: the
        // calling thread never passes over all of it.
        std::string_view bytes = input.bytes;
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        std::vector<text_part> parts = split_into_parts(bytes);
        if (parts.size() > 1) {
            const parts_scan scan = scan_parts(parts, input.jobs);
            if (scan.clean) {
                entries.expect(scan.location_lines);
                const std::string playlist_title(playlist_title_of(bytes));
                read_parts(parts, bytes, input, base, playlist_title, entries, report);
                return true;
            }
        }
    }
    const bool utf8_only = input.path.size() >= 5 && equal_no_case(input.path.substr(input.path.size() - 5), ".m3u8");
    std::string decoded;
    const std::string_view text = decode_playlist_text(
        input, utf8_only ? text_encoding::utf8 : text_encoding::utf8_or_windows_1252, decoded, report);
    // Room for the entries is made once, rather than again and again as they come.
    entries.expect(likely_location_lines(text));
    // A copy: the text's bytes are given back as its lines are read.
    const std::string playlist_title(playlist_title_of(text));

    if (input.jobs > 1 && text.size() > 2 * part_size) {
        std::vector<text_part> parts = split_into_parts(text);
        if (parts.size() > 1) {
            scan_parts(parts, input.jobs);
            read_parts(parts, text, input, base, playlist_title, entries, report);
            return true;
        }
    }
    manifest_warning manifest;
    read_lines(text, 0, input, base, playlist_title, entries, report, manifest, true);
    return true;
}

}  // namespace

extern const playlist_reader m3u_reader{"M3U", ".m3u .m3u8", read_m3u};

}  // namespace vantory::player
