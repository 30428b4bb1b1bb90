#pragma once
// Tags, lengths and audio properties of audio files, read through TagLib when the build has it.
// Files are opened read-only, and only when they are regular files: a device or FIFO with an
// audio file's name is refused before anything waits on it.
// Each read opens the file through objects of its own and shares none with another read, so
// reads may run on several threads at once. TagLib fills a few tables on first use: make the
// first read before other threads start reading.
#include <limits>
#include <string>
#include <string_view>

#include "player/playlist/playlist_entry.h"

namespace vantory::player {

// Answers whether this build reads audio files at all.
bool audio_files_supported();

// Answers whether the suffix of `path` (letters compared without case) is that of an audio
// file type this build reads; always false when audio files are not supported.
bool has_audio_suffix(std::string_view path);

struct audio_tags {
    // Keys in lower case ("artist", "album artist"); several values of one key are joined with
    // ", "; C0 controls, U+FFFE and U+FFFF are spaces. `tracknumber` and `discnumber` are the
    // number alone ("3", from "03" or "3/11"); `totaltracks` and `totaldiscs` come from
    // TRACKTOTAL, TOTALTRACKS, DISCTOTAL, TOTALDISCS or the "n/total" form. From the audio
    // properties: `codec` ("FLAC", "MP3", "Vorbis", "Opus", "AAC", "ALAC", "PCM", ...),
    // `bitrate` (kbit/s), `samplerate` (Hz), `channels` and `filesize` (bytes).
    decltype(playlist_entry::fields) fields;
    double length = std::numeric_limits<double>::quiet_NaN();  // seconds; NaN when unknown
};

// Reads the local audio file `path` (UTF-8) into `tags` and answers true. The file is opened
// once and its head read once (player/tags/audio_file_stream.h); `seen_regular`: the caller
// has just found `path` to be a regular file, and it is not looked at again before it is
// opened (what is opened is checked all the same). Answers false with
// `tags` empty and `problem` set when it cannot: "cannot open: <the system's reason>", "not a
// regular file (a FIFO)", "cannot be read as audio", "corrupt audio file (no sample rate)" or,
// for a FLAC file cut short (player/tags/flac_stream_check.h), "corrupt audio file (cut short:
// ...)".
bool read_audio_tags(const std::string& path, bool seen_regular, audio_tags& tags, std::string& problem);

}  // namespace vantory::player
