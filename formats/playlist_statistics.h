#pragma once
// The statistics of the HTML page's header: the playlist's known lengths read from the host,
// and their split into the whole numbers and remainders the page shows.
#include <cstdint>

#include "host/interfaces/playlist_service.h"

namespace vantory {

struct playlist_lengths {
    double total = 0.0;     // seconds: the sum of the lengths greater than 0 that are finite
    uint32_t unknown = 0;   // entries of length 0, below 0, infinite, not a number, or no info
};

// Reads the length of every entry of the active playlist: one `get_items` with every entry
// selected, each length read between `lock_info` and `unlock_info`, and every handle given
// back in one `release_handles`. `expected_count`, the entry count the caller has read, sizes
// the handle list; the playlist is not asked again. Answers false, and counts an allocation
// failure, when the list holds fewer handles than that: memory for them could not be had here
// or in the host (the handles the list did take are given back all the same).
bool read_playlist_lengths(playlist_service& playlist, track_handle_service& handles,
                           int32_t expected_count, playlist_lengths& out);

struct minutes_and_seconds {
    uint32_t minutes;
    double seconds;  // what is left once the whole minutes are taken off
};

struct hours_minutes_and_seconds {
    uint32_t hours;
    uint32_t minutes;
    double seconds;  // what is left once the whole hours and minutes are taken off
};

// Whole minutes of `seconds` (truncated) and the rest. A value that is not a number or not
// above 0 gives 0 and 0; one beyond the largest whole minutes the page shows is taken as the
// largest value shown (4294967295 minutes and 59 seconds).
minutes_and_seconds split_minutes(double seconds);

// Whole hours, then whole minutes of what is left, then the rest, with the same rules; the
// largest value shown is 4294967295 hours, 59 minutes and 59 seconds.
hours_minutes_and_seconds split_hours(double seconds);

}  // namespace vantory
