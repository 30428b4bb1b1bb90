#pragma once
// Building the playlist from the command line's inputs: playlist files, audio files, folders.
//
// Rules, in the order an input is looked at:
// - `-` is a playlist read from the standard input, once (M3U unless
//   `standard_input_reader` says otherwise); its relative locations are resolved against the
//   current folder. A FIFO with a playlist's suffix is read like a file.
// - A folder adds the audio files below it (see folder_scan.h for the order and what is
//   skipped). A CUE sheet in it that names some of them lists its tracks in place of those
//   files, where the first of them sorts, once: a file two sheets name goes with the first
//   sheet. A sheet that names none of the folder's audio files (or only files an earlier sheet
//   took) is not used, with a warning. Audio and video files the build has no reader for
//   (.aac, .mka, ...) are counted by kind in one warning at the end of the load; audio files
//   found in folders that cannot be read are warned about each, and, when there are several,
//   counted in one more warning at the end.
// - A folder or a playlist of the command line that gives no entry draws a warning, unless it is a
//   playlist given alone.
// - A playlist is chosen by its suffix (letters compared without case). Past
//   max_playlist_bytes it is not read at all.
// - Anything else is an audio file: it must be a regular file of a known audio type.
// Inside a playlist, a location that names another playlist or a local folder is expanded in
// its place, recursively. A playlist that includes itself (directly or through others, found by
// device and inode) or one nested deeper than max_nesting_levels is skipped with a warning
// that names the chain; a nested playlist that cannot be read costs only its own entries.
// Only regular files are read as playlists, at any depth; on the command line a FIFO is read
// too (as `cat` reads it), and `-`. A playlist whose first bytes are binary data is refused
// before the rest is read (see file_bytes.h).
// One input may add at most `max_entries` entries (max_input_entries), whatever it includes:
// past that it is an error, so that a small file of nested includes cannot ask for billions.
// A local file a playlist names that does not exist is kept, with the playlist's text, and
// draws one warning with the playlist's file and line.
//
// Tags and lengths come from the audio files (file tags win, a playlist's text fills the gaps)
// unless `no_tags`, which opens no audio file at all: audio files on the command line and in
// folders then keep only their names. An audio file named on the command line that cannot be
// read is an error; one found in a folder is skipped with a warning; one named in a playlist
// keeps the playlist's text, with a warning. C0 controls, U+FFFE and U+FFFF in field values
// become spaces.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/files/path_status.h"
#include "player/playlist/compact_playlist.h"
#include "player/playlist/diagnostics.h"

namespace vantory::player {

struct playlist_reader;

// The most playlists and folders nested in one another: the command line's playlist is the
// first level.
inline constexpr std::size_t max_nesting_levels = 16;

// The most entries one input (with all it includes) may add to the playlist.
inline constexpr std::size_t max_input_entries = 10'000'000;

// The file an export is to replace, so that no input is lost to it. A file the load reads or
// names that is this one (by device and inode: under another name, through a link or a hard
// link) ends the load there, with nothing more read, and `found` tells the way to it:
// "outer.m3u -> /music/inner.m3u8", "music/ -> music/1.flac".
// Every playlist read is recorded in `playlists_read` with the way to it, for a target that
// is known only later (a name typed at the save prompt); see find_loaded_file.
struct output_guard {
    path_status target;  // the file to keep; no comparison is made unless it is a regular file
    std::string found;   // empty while no input is the target
    std::vector<std::pair<path_status, std::string>> playlists_read;
};

struct load_progress {
    enum class stage {
        scanning_folders,  // `done` counts the audio files found; `total` is 0 (not known yet)
        reading_tags,      // `done` of `total` audio files read
    };
    stage current;
    std::size_t done;
    std::size_t total;
};

struct load_options {
    // No audio file is opened: entries keep the playlist's text, or their file name.
    bool no_tags = false;
    // Called (when set) after every `progress_interval` files, and once more at the end of a
    // stage it was called in, so that a progress line can be finished. The loader prints nothing.
    // Set, it has the tags of a folder's files read once every input is read, where they are
    // counted in order; unset, the threads that make a folder's entries read them as they go,
    // which takes a tenth less processor time.
    std::function<void(const load_progress&)> progress;
    std::size_t progress_interval = 50;
    // Threads that read audio files (0 counts as 1). Whatever the number, the entries, the
    // warnings and the progress calls are the same as with one (but for the tags of the entries
    // a load leaves when it finds the output, below).
    std::size_t jobs = 1;
    // False: nothing is looked at only to warn about it, such as whether a file a playlist
    // names exists when its tags are not read (a quiet run). The report drops warnings then.
    bool warnings = true;
    // The reader for the input "-", a playlist on standard input whose relative locations are
    // resolved against the current folder; null means M3U.
    const playlist_reader* standard_input_reader = nullptr;
    // In a folder, a CUE sheet that names audio files the folder holds lists its tracks in place
    // of them (false: --no-cue, the files stay and the sheets are passed over).
    bool cue_sheets = true;
    // Each file a folder scan passes over for want of a reader is named, besides their count.
    bool verbose = false;
    // When set, the inputs are checked against the file the export will write (see above).
    output_guard* output = nullptr;
    // The most entries one input may add (tests make it small).
    std::size_t max_entries = max_input_entries;
};

// How messages name standard input.
inline constexpr const char* standard_input_name = "(standard input)";

// Appends to `playlist`, in order, the entries of every input by the rules above. Skipped or
// odd entries draw warnings; an input that cannot be read at all draws an error naming it and
// adds nothing. Answers false when any input had an error; the other inputs' entries are
// appended all the same. Answers false at once, with `options.output->found` set, when an
// input is the output; the entries before it are left in `playlist`, with or without their
// files' tags (threads making a folder's entries read them as they go). Progress is called on
// the calling thread. Running out of memory is an error naming the input and the entry it was
// at.
bool load_inputs(const std::vector<std::string>& inputs, const load_options& options,
                 compact_playlist& playlist, diagnostics& report);

// Answers the way to `target` (an existing regular file) among what a load read: one of the
// playlists `loaded` recorded, or a local file an entry of `playlist` names; no value when it
// is none of them. Looks at every local entry's file.
std::optional<std::string> find_loaded_file(const path_status& target, const output_guard& loaded,
                                            const compact_playlist& playlist);

}  // namespace vantory::player
