#pragma once
// Tags and lengths of audio files, read through TagLib when the build has it.
// Each read opens the file through objects of its own and shares none with another read, so
// reads may run on several threads at once. TagLib fills a few tables on first use: make the
// first read before other threads start reading.
#include <limits>
#include <string>
#include <string_view>

#include "player/playlist_entry.h"

namespace vantory::player {

// Answers whether this build reads audio files at all.
bool audio_files_supported();

// Answers whether the suffix of `path` (letters compared without case) is that of an audio
// file type this build reads; always false when audio files are not supported.
bool has_audio_suffix(std::string_view path);

enum class audio_read_status {
    read,        // fields and length were read
    unreadable,  // the file cannot be opened as audio of its type
    corrupt,     // it opens, but its audio has no sample rate
};

struct audio_tags {
    // Keys in lower case ("artist", "tracknumber", "album artist"); several values of one key
    // are joined with "; ".
    decltype(playlist_entry::fields) fields;
    double length = std::numeric_limits<double>::quiet_NaN();  // seconds; NaN when unknown
};

// Reads the tags and length of the local audio file `path` (UTF-8) into `tags`; when it
// answers other than `read`, `tags` is left empty.
audio_read_status read_audio_tags(const std::string& path, audio_tags& tags);

}  // namespace vantory::player
