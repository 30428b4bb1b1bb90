// CUE sheets (`.cue`): one entry per audio TRACK, the sheet's FILE as its location.
//
// - Before the first TRACK, TITLE is the sheet's `album`, PERFORMER its `artist`, and
//   `REM DATE`, `REM GENRE`, `REM COMMENT`, `REM DISCNUMBER` its `date`, `genre`, `comment`,
//   `discnumber`; inside a TRACK they are the track's, and a track's values win over the sheet's.
//   `tracknumber` is the TRACK number alone ("3" from "03"). `cue sheet` is the sheet's own path
//   and `cue start` the track's start in seconds ("245.320"), for the converters.
// - Several FILE lines are allowed; each TRACK belongs to the FILE before it, and its location is
//   that FILE as written (`%_path%` shows it), resolved like any playlist location.
// - A track starts at its INDEX 01 (INDEX 00 when it has none; mm:ss:ff, 75 frames a second).
//   Its length is the next track's start minus its own when both lie in one FILE; the last
//   track of a FILE runs to the end of the audio file, whose length is read (when the loader
//   allows opening audio files and the file can be read), else it is unknown.
// - A value in double quotes is that text; an unquoted TITLE, PERFORMER or REM value is the rest
//   of the line, and an unquoted FILE name everything up to the file type that ends the line.
// - Text is UTF-8 when the whole sheet is valid UTF-8, else Windows-1252, as for `.m3u`.
// - A line that cannot be read, a TRACK before any FILE and a TRACK without INDEX are skipped
//   with a warning naming the sheet and the line; other commands (CATALOG, FLAGS, ISRC, ...)
//   are ignored.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/tags/audio_tags.h"
#include "player/readers/playlist_reader.h"
#include "player/text/text_lines.h"

namespace vantory::player {

namespace {

constexpr double frames_per_second = 75;

// Splits a line into words; a word in double quotes may hold spaces (an unclosed quote runs to
// the end of the line).
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at == line.size()) break;
        if (line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            const std::size_t end = close == std::string_view::npos ? line.size() : close;
            words.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            const std::size_t start = at;
            while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
            words.push_back(line.substr(start, at - start));
        }
    }
    return words;
}

// Answers where `word`, a view into `line`, begins in it: quoted words begin at their quote.
std::size_t start_of(std::string_view line, std::string_view word) {
    const std::size_t at = std::size_t(word.data() - line.data());
    return at > 0 && line[at - 1] == '"' ? at - 1 : at;
}

// The value that starts at word `first` of `line`: that word when it is quoted, else the rest
// of the line, since sheets often leave values with spaces unquoted (`TITLE Best Of`).
std::string_view value_after(std::string_view line, const std::vector<std::string_view>& words, std::size_t first) {
    const std::string_view word = words[first];
    const std::size_t at = start_of(line, word);
    return line[at] == '"' ? word : line.substr(at);
}

// The file name of a FILE line: the quoted word, else everything between FILE and the file
// type that ends the line (`FILE My Song.wav WAVE`), or the one word after FILE.
std::string_view file_name(std::string_view line, const std::vector<std::string_view>& words) {
    if (words.size() < 2) return {};
    const std::size_t at = start_of(line, words[1]);
    if (line[at] == '"' || words.size() == 2) return words[1];
    const std::size_t type = start_of(line, words.back());
    return line.substr(at, type - at);
}

// Answers the digits of `text` as a number, or nothing when it is not 1 to 9 digits.
std::optional<std::uint32_t> whole_number(std::string_view text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + std::uint32_t(c - '0');
    }
    return value;
}

// Answers `mm:ss:ff` in frames, or nothing when it is not that form.
std::optional<std::uint64_t> index_time(std::string_view text) {
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto minutes = whole_number(text.substr(0, first));
    const auto seconds = whole_number(text.substr(first + 1, second - first - 1));
    const auto frames = whole_number(text.substr(second + 1));
    if (!minutes || !seconds || !frames || *seconds > 59 || *frames >= 75) return std::nullopt;
    return (std::uint64_t(*minutes) * 60 + *seconds) * 75 + *frames;
}

struct cue_file {
    std::string written;
    std::size_t line = 0;
};

struct cue_track {
    std::size_t file = 0;  // in cue_sheet::files
    std::size_t line = 0;
    std::uint32_t number = 0;
    playlist_entry entry;  // the track's own fields
    std::optional<std::uint64_t> index00;
    std::optional<std::uint64_t> index01;

    std::optional<std::uint64_t> start() const { return index01 ? index01 : index00; }
};

struct cue_sheet {
    field_list fields;  // the sheet's, as the track fields they give
    std::vector<cue_file> files;
    std::vector<cue_track> tracks;
};

class cue_parser {
public:
    cue_parser(const reader_input& input, diagnostics& report) : input_(input), report_(report) {}

    cue_sheet parse(std::string_view text) {
        line_splitter lines(text);
        std::string_view line;
        while (lines.next(line)) {
            line_ = lines.line_number();
            line = trim_space(line);
            if (!line.empty()) read_line(line, words_of(line));
        }
        return std::move(sheet_);
    }

private:
    void skip(std::string_view why) { report_.warning(input_.name, line_, "line ignored: " + std::string(why)); }

    // The fields a TITLE, PERFORMER or REM sets: the current track's, or the sheet's.
    field_list& fields() { return in_track_ ? sheet_.tracks.back().entry.fields : sheet_.fields; }

    void read_line(std::string_view line, const std::vector<std::string_view>& words) {
        const std::string_view command = words.front();
        const std::size_t arguments = words.size() - 1;
        if (equal_no_case(command, "REM")) {
            if (arguments >= 2) read_remark(words[1], value_after(line, words, 2));
        } else if (equal_no_case(command, "TITLE") || equal_no_case(command, "PERFORMER")) {
            if (arguments < 1) return skip(std::string(command) + " without a value");
            const bool title = equal_no_case(command, "TITLE");
            const std::string_view value = trim_space(value_after(line, words, 1));
            if (value.empty()) return;
            fields().set(title ? (in_track_ ? "title" : "album") : "artist", value);
        } else if (equal_no_case(command, "FILE")) {
            const std::string_view name = trim_space(file_name(line, words));
            if (name.empty()) return skip("FILE without a file name");
            sheet_.files.push_back({std::string(name), line_});
            in_track_ = false;
        } else if (equal_no_case(command, "TRACK")) {
            read_track(words);
        } else if (equal_no_case(command, "INDEX")) {
            read_index(words);
        } else if (!is_ignored(command)) {
            skip("unknown command " + std::string(command));
        }
    }

    void read_remark(std::string_view key, std::string_view value) {
        value = trim_space(value);
        if (value.empty()) return;
        for (const auto& [written, field] : {std::pair{"DATE", "date"}, std::pair{"GENRE", "genre"},
                                             std::pair{"COMMENT", "comment"}, std::pair{"DISCNUMBER", "discnumber"}}) {
            if (equal_no_case(key, written)) fields().set(field, value);
        }
    }

    void read_track(const std::vector<std::string_view>& words) {
        in_track_ = false;
        const std::optional<std::uint32_t> number = words.size() >= 2 ? whole_number(words[1]) : std::nullopt;
        if (!number || *number == 0) return skip("TRACK without a track number");
        if (sheet_.files.empty()) return skip("TRACK before any FILE");
        // Data tracks of a mixed-mode disc are no audio: their lines go with nothing.
        in_data_track_ = words.size() >= 3 && !equal_no_case(words[2], "AUDIO");
        if (in_data_track_) return;
        cue_track track;
        track.file = sheet_.files.size() - 1;
        track.line = line_;
        track.number = *number;
        sheet_.tracks.push_back(std::move(track));
        in_track_ = true;
    }

    void read_index(const std::vector<std::string_view>& words) {
        if (in_data_track_) return;
        if (!in_track_) return skip("INDEX outside a TRACK");
        const std::optional<std::uint32_t> number = words.size() >= 2 ? whole_number(words[1]) : std::nullopt;
        const std::optional<std::uint64_t> time = words.size() >= 3 ? index_time(words[2]) : std::nullopt;
        if (!number || !time) return skip("INDEX is not \"INDEX nn mm:ss:ff\"");
        cue_track& track = sheet_.tracks.back();
        if (*number == 0) track.index00 = time;
        if (*number == 1) track.index01 = time;
    }

    static bool is_ignored(std::string_view command) {
        for (const char* known : {"CATALOG", "CDTEXTFILE", "FLAGS", "ISRC", "POSTGAP", "PREGAP", "SONGWRITER"}) {
            if (equal_no_case(command, known)) return true;
        }
        return false;
    }

    const reader_input& input_;
    diagnostics& report_;
    std::size_t line_ = 0;
    cue_sheet sheet_;
    bool in_track_ = false;       // TITLE, PERFORMER and REM lines are the last track's
    bool in_data_track_ = false;  // the lines of a data track are passed over
};

// Answers the length in seconds of the audio file `written` names, or NaN when it cannot be
// read or may not be opened.
double audio_file_length(const reader_input& input, std::string_view written) {
    if (!input.may_open_audio) return std::numeric_limits<double>::quiet_NaN();
    const resolved_location place = resolve_location(written, playlist_folder_base(input));
    if (!place.ok || place.is_url) return std::numeric_limits<double>::quiet_NaN();
    audio_tags tags;
    std::string problem;
    return read_audio_tags(place.resolved, false, tags, problem) ? tags.length : std::numeric_limits<double>::quiet_NaN();
}

bool read_cue(const reader_input& input, entry_sink& entries, diagnostics& report) {
    std::string decoded;
    const std::string_view text = decode_playlist_text(input, text_encoding::utf8_or_windows_1252, decoded, report);
    cue_sheet sheet = cue_parser(input, report).parse(text);
    const location_base base = playlist_folder_base(input);
    std::vector<std::optional<double>> file_lengths(sheet.files.size());  // read once for each FILE
    entries.expect(sheet.tracks.size());
    for (std::size_t index = 0; index < sheet.tracks.size(); ++index) {
        cue_track& track = sheet.tracks[index];
        const std::optional<std::uint64_t> start = track.start();
        if (!start) {
            report.warning(input.name, track.line, "track " + std::to_string(track.number) + " skipped: it has no INDEX");
            continue;
        }
        const cue_file& file = sheet.files[track.file];
        playlist_entry& entry = track.entry;
        sheet.fields.for_each([&](std::string_view name, std::string_view value) {
            if (!entry.fields.find(name)) entry.fields.set(name, value);
        });
        entry.fields.set("tracknumber", std::to_string(track.number));
        // A later track without an INDEX is skipped: the next one that starts ends this one.
        const cue_track* next = nullptr;
        for (std::size_t later = index + 1; later < sheet.tracks.size() && !next; ++later) {
            if (sheet.tracks[later].start()) next = &sheet.tracks[later];
        }
        if (next != nullptr && next->file == track.file) {
            if (*next->start() > *start) entry.length = double(*next->start() - *start) / frames_per_second;
        } else {
            std::optional<double>& whole = file_lengths[track.file];
            if (!whole) whole = audio_file_length(input, file.written);
            const double rest = *whole - double(*start) / frames_per_second;
            if (std::isfinite(rest) && rest > 0) entry.length = rest;
        }
        // Where the track is, for converters that cannot point into a file (they write the
        // sheet) and those that can (they write the start).
        entry.fields.set("cue sheet", input.path);
        entry.fields.set("cue start", start_seconds_text(double(*start) / frames_per_second));
        add_entry(file.written, base, std::move(entry), input, file.line, entries, report);
    }
    return true;
}

}  // namespace

extern const playlist_reader cue_reader{"CUE", ".cue", read_cue, true};

}  // namespace vantory::player
