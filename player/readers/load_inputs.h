#pragma once
// Building the playlist from the command line's inputs: playlist files, audio files, folders.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "player/compact_playlist.h"
#include "player/readers/diagnostics.h"

namespace vantory::player {

struct playlist_reader;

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
    // Entries from playlists keep the playlist's text only: their files' tags are not read.
    bool no_tags = false;
    // Called (when set) after every `progress_interval` files, and once more at the end of a
    // stage it was called in, so that a progress line can be finished. The loader prints nothing.
    std::function<void(const load_progress&)> progress;
    std::size_t progress_interval = 50;
    // Threads that read audio files (0 counts as 1). Whatever the number, the entries, the
    // warnings and the progress calls are the same as with one.
    std::size_t jobs = 1;
    // The reader for the input "-", a playlist on standard input whose relative locations are
    // resolved against the current folder; null means M3U.
    const playlist_reader* standard_input_reader = nullptr;
};

// How messages name standard input.
inline constexpr const char* standard_input_name = "(standard input)";

// Appends to `playlist`, in order, the entries of every input. An input is, in this order: "-"
// (a playlist read from standard input, once; see load_options); a folder (every audio file below it, sorted by path); a playlist, by its suffix (letters
// compared without case); or an audio file. Entries from playlists that name an existing local
// audio file get its tags and length (the file's tags win, the playlist's text fills the gaps)
// unless `options.no_tags`. Skipped or odd entries draw warnings; an input that cannot be read
// at all draws an error naming it and adds nothing. Answers false when any input had an error;
// the other inputs' entries are appended all the same. Progress is called on the calling thread.
bool load_inputs(const std::vector<std::string>& inputs, const load_options& options,
                 compact_playlist& playlist, diagnostics& report);

}  // namespace vantory::player
