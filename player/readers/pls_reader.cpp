// PLS: an INI-like [playlist] section with FileN, TitleN and LengthN keys.
// A plain path is taken as written, never percent-decoded; a `file:` URL is a URI reference
// from the playlist's own location, percent-decoded (the rules are in player/files/location.h).
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "player/readers/artist_title.h"
#include "player/readers/playlist_reader.h"
#include "player/text/text_lines.h"

namespace vantory::player {

namespace {

// One value and the line it came from. Line numbers start at 1, so 0 can stand for a key that was
// not given, which keeps a missing title apart from an empty one ("Title1=").
struct pls_value {
    std::string text;
    std::size_t line = 0;  // 0 while the key was not given
};

// The keys of one entry number N.
struct pls_slot {
    pls_value file;
    pls_value title;
    pls_value length;
};

// Splits a key like "File12" into its name and number; answers false when it has no number
// or one too large to be meant.
bool split_numbered_key(std::string_view key, std::string_view& name, std::uint64_t& number) {
    std::size_t digits = key.size();
    while (digits > 0 && key[digits - 1] >= '0' && key[digits - 1] <= '9') --digits;
    // The name is set before any check, so that read_pls can still tell a bare "File" from an
    // unrelated key when the answer is false.
    name = key.substr(0, digits);
    const std::string_view written = key.substr(digits);
    // Eighteen digits stay below 10^18, which fits in 64 bits, so the sum below cannot overflow.
    // Leading zeros are allowed: "File01" and "File1" both give 1 and share a slot.
    if (written.empty() || written.size() > 18) return false;
    number = 0;
    for (const char digit : written) number = number * 10 + static_cast<std::uint64_t>(digit - '0');
    return true;
}

// Copies the text, so a slot does not depend on the line it was read from. A key given twice costs
// a warning, not the entry.
void store(pls_value& value, std::string_view key, std::string_view text, std::size_t line,
           const reader_input& input, diagnostics& report) {
    if (value.line != 0) {
        report.warning(input.name, line,
                       std::string(key) + " given again: this value replaces the one on line " +
                           std::to_string(value.line));
    }
    value.text.assign(text);
    value.line = line;
}

// Gathers the whole section before it adds an entry, as the keys of one entry may stand apart and
// in any order. Only a missing section answers false; one without entries still counts as read.
bool read_pls(const reader_input& input, entry_sink& entries, diagnostics& report) {
    std::string decoded;
    const std::string_view text = decode_playlist_text(input, text_encoding::utf8_or_windows_1252, decoded, report);
    std::map<std::uint64_t, pls_slot> slots;
    bool in_section = false;
    bool found_section = false;
    line_splitter lines(text);
    std::string_view line;
    while (lines.next(line)) {
        line = trim_space(line);
        if (line.empty()) continue;
        // A lone "[" fails the test of its last character, so a header has at least two characters
        // and size() - 2 cannot wrap around.
        if (line.front() == '[' && line.back() == ']') {
            // The next header of any name ends the playlist section; sections before it are passed
            // over.
            if (in_section) break;
            in_section = equal_no_case(trim_space(line.substr(1, line.size() - 2)), "playlist");
            found_section = found_section || in_section;
            continue;
        }
        if (!in_section || line.front() == ';' || line.front() == '#') continue;
        // The first "=" divides the line, so "Title1=a=b" keeps the value "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            report.warning(input.name, lines.line_number(), "line ignored: it is not key=value");
            continue;
        }
        const std::string_view key = trim_space(line.substr(0, equals));
        const std::string_view value = trim_space(line.substr(equals + 1));
        std::string_view name;
        std::uint64_t number = 0;
        const bool numbered = split_numbered_key(key, name, number);
        const bool entry_key = equal_no_case(name, "file") || equal_no_case(name, "title") ||
                               equal_no_case(name, "length");
        if (!numbered || !entry_key) {
            if (entry_key) report.warning(input.name, lines.line_number(), "line ignored: the key has no usable entry number");
            continue;  // NumberOfEntries and Version are hints only; the keys themselves count
        }
        // Slots are made only here, for a key about to be stored, so each has at least one value
        // with a line number.
        pls_slot& slot = slots[number];
        pls_value& target = equal_no_case(name, "file") ? slot.file : equal_no_case(name, "title") ? slot.title : slot.length;
        store(target, key, value, lines.line_number(), input, report);
    }
    if (!found_section) {
        report.error(input.name, "not a PLS playlist: it has no [playlist] section");
        return false;
    }

    const location_base base = playlist_folder_base(input);
    // An upper bound: the slots without a file, skipped below, are counted too.
    entries.expect(slots.size());
    // The map yields ascending numbers, so File2 written above File1 still comes second, and gaps
    // in the numbering do no harm.
    for (auto& [number, slot] : slots) {
        if (slot.file.line == 0) {
            // The earliest line that names the entry, leaving out a 0: title on 5 and length on 4
            // give 4, no title and length on 7 give 7.
            const std::size_t first_line = slot.title.line == 0    ? slot.length.line
                                           : slot.length.line == 0 ? slot.title.line
                                                                   : std::min(slot.title.line, slot.length.line);
            report.warning(input.name, first_line, "entry " + std::to_string(number) + " skipped: it has no File" + std::to_string(number));
            continue;
        }
        playlist_entry entry;
        if (slot.title.line != 0) set_artist_and_title(slot.title.text, entry);
        if (slot.length.line != 0) entry.length = parse_seconds(slot.length.text);
        add_entry(slot.file.text, base, std::move(entry), input, slot.file.line, entries, report);
    }
    return true;
}

}  // namespace

// A const object at namespace scope is private to its file unless declared extern; without it the
// reader registry could not link to this one.
extern const playlist_reader pls_reader{"PLS", ".pls", read_pls};

}  // namespace vantory::player
