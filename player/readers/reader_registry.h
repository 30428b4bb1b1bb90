#pragma once
// The ordered table of playlist readers.
#include <string_view>

#include "player/readers/playlist_reader.h"

namespace vantory::player {

// Answers the readers in the order they are tried; the table lives as long as the program.
const std::vector<const playlist_reader*>& playlist_readers();

// Answers the first reader whose suffixes include the suffix of `path` (letters compared
// without case), or null when no reader claims it.
const playlist_reader* find_playlist_reader(std::string_view path);

// Answers the reader named `name` ("PLS"), or one of whose suffixes is `name` with or without
// its dot ("pls", ".m3u8"), letters compared without case; null when there is none.
const playlist_reader* find_playlist_reader_by_name(std::string_view name);

}  // namespace vantory::player
