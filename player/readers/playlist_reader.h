#pragma once
// A playlist reader: a small plug-in of the player that turns one playlist format into entries.
// Each reader is one file that defines one `playlist_reader`; reader_registry.cpp lists them.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "player/playlist/playlist_entry.h"
#include "player/playlist/diagnostics.h"
#include "player/files/location.h"
#include "player/text/text_decoding.h"

namespace vantory::player {

// One entry a reader found, with the line it came from, for later warnings about it.
struct read_entry {
    playlist_entry entry;
    std::size_t line = 0;
};

class file_bytes;

// The playlist a reader is given.
struct reader_input {
    std::string_view name;   // as the user named it; every message about the file starts with it
    std::string_view path;   // absolute and clean; relative locations are resolved from its folder
    std::string_view bytes;  // the whole file
    // Whether the reader may open the audio files it names, for what only they can tell (the
    // length of a CUE sheet's last track); false under --no-tags.
    bool may_open_audio = true;
    // The loaded file `bytes` views, or null: a reader that reads the text once, front to back,
    // may give back what it has read past while it builds the entries (see
    // `release_read_bytes`).
    file_bytes* file = nullptr;
    // Threads the reader may use for a large file; whatever the number, it gives the same
    // entries and messages in the same order.
    std::size_t jobs = 1;
};

// The entries of one part of a playlist that a reader reads on a thread of its own, held until
// the sink that made the part takes them (entry_sink::add_from_part).
class entry_part {
public:
    virtual ~entry_part() = default;
    // Takes `entry`, found on line `line` (1-based) of the playlist; on the part's thread.
    virtual void add(playlist_entry&& entry, std::size_t line) = 0;
    // Forgets the entries taken, so that the part can hold those of another part.
    virtual void clear() = 0;
};

// Where a reader puts the entries it finds, in playlist order.
class entry_sink {
public:
    // A hint that about `count` more entries follow, so that room is made once.
    virtual void expect(std::size_t count) = 0;
    // Takes `entry`, found on line `line` (1-based) of the playlist.
    virtual void add(playlist_entry&& entry, std::size_t line) = 0;

    // For a reader that reads parts of a playlist on other threads: a part for their entries,
    // made on the sink's thread. The sink may do in it, on the part's thread, what add() would
    // do with an entry alone. This one holds the entries as they are; a sink that makes parts
    // of its own takes them with an add_from_part() of its own.
    virtual std::unique_ptr<entry_part> start_part();
    // Takes entry `index` (in the order it added them) of `part`, which this sink made and
    // whose thread is done with it, as add() would have taken it; on the sink's thread.
    virtual void add_from_part(entry_part& part, std::size_t index);

protected:
    ~entry_sink() = default;
};

// Gives `entries` the entries it can read from `input` and records a warning for each one it
// skips or finds odd. Answers false, with an error recorded, when nothing can be read; what it
// gave `entries` is then to be dropped.
using read_function = bool (*)(const reader_input& input, entry_sink& entries, diagnostics& report);

struct playlist_reader {
    std::string_view name;      // the format's name, e.g. "PLS"
    std::string_view suffixes;  // lower-case suffixes with their dot, space-separated: ".m3u .m3u8"
    read_function read_into;
    // Its entries are parts of their audio files (the tracks of a CUE sheet): the files' own
    // tags and lengths are not theirs, and are not read for them.
    bool entries_are_file_parts = false;

    // Appends what read_into gives to `entries`, and answers as it does.
    bool read(const reader_input& input, std::vector<read_entry>& entries, diagnostics& report) const;
};

// Helpers the readers share.

// Answers the text of `input` decoded by `rule`, with a warning when bytes were replaced. When
// decoding changes nothing but a byte-order mark, the answer views `input.bytes`; otherwise
// `storage` receives the decoded text and the answer views it.
std::string_view decode_playlist_text(const reader_input& input, text_encoding rule, std::string& storage,
                                      diagnostics& report);

// Gives `input.file`'s memory before `position` back to the system when `text`, the text the
// reader reads, views that file's bytes; when it is a decoded copy, all of the file's bytes go.
// Cheap to call for every line: it acts only every few megabytes. The reader must not look
// before `position` in `text` again.
void release_read_bytes(const reader_input& input, std::string_view text, const char* position);

// Answers the seconds written in `text`, read without locale (decimals allowed); 0, negative
// or unreadable answers NaN (unknown).
double parse_seconds(std::string_view text);

// Answers `seconds` (0 or more) to the millisecond, rounded, with three decimals: "245.320",
// as a CUE track's `cue start` is written.
std::string start_seconds_text(double seconds);

// Answers the base for relative locations in `input`: the playlist's own folder.
location_base playlist_folder_base(const reader_input& input);

// Resolves `written` (trimmed) against `base` into `entry` and gives it to `entries`, with C0
// controls, U+FFFE and U+FFFF in its fields' values replaced by spaces; when it cannot be used,
// records a warning for line `line` instead and answers false.
bool add_entry(std::string_view written, const location_base& base, playlist_entry&& entry,
               const reader_input& input, std::size_t line, entry_sink& entries, diagnostics& report);

}  // namespace vantory::player
