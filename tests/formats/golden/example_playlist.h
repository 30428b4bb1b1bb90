#pragma once
// The example playlist of the golden files example.txt and example.html: the text each entry
// gets in the playlist's display format (the plain-text listing) and with the HTML format's
// spec, and its length. Plain data, so that any build of the tests can read it.
#include <cstddef>
#include <limits>

namespace vantory::testing {

struct example_entry {
    const char* listing;  // the display-format text
    const char* titled;   // the text the HTML format's spec gives
    double length;        // seconds; NaN: unknown
    bool has_info;        // false: the host has no information for the track
};

constexpr double unknown_length = std::numeric_limits<double>::quiet_NaN();

// Escaping, colour codes (one holding a tab, one holding a multi-byte character), multi-byte
// text before and after the last tab, two tabs, trailing spaces before a span, an entity
// already present, an unknown length and a track without information.
inline const example_entry example_playlist[] = {
    {"Nina & the Wolves - Rock <Live>\t4:05", "1. Nina & the Wolves - Rock <Live> (4:05)", 245.0, true},
    {"\x03" "FF0000" "\x03" "Bj\xC3\xB6rk - J\xC3\xB3ga\t5:05",
     "2. \x03" "FF0000" "\x03" "Bj\xC3\xB6rk - J\xC3\xB3ga (5:05)", 305.5, true},
    {"Ryuichi - \xE6\x88\xA6\xE5\xA0\xB4\xE3\x81\xAE\xE3\x83\xA1\xE3\x83\xAA\xE3\x83\xBC\t4:58 \xE2\x99\xAA",
     "3. Ryuichi - \xE6\x88\xA6\xE5\xA0\xB4\xE3\x81\xAE\xE3\x83\xA1\xE3\x83\xAA\xE3\x83\xBC (4:58)", 298.2, true},
    {"untitled.flac\t?:??", "4. untitled.flac", unknown_length, true},
    {"AT&amp;T - \"Hello\" it's me\x03\t[live]\x03\t3:20",
     "5. AT&amp;T - \"Hello\" it's me   \x03 [live]\x03", 200.75, true},
    {"Stream \x03\xE2\x99\xAA\x03" "radio\t", "6. Stream radio", 180.0, false},
    {"Zo\xC3\xAB\tKeating - Lost\t2:47", "7. Zo\xC3\xAB Keating - Lost (2:47)", 167.0, true},
};

constexpr std::size_t example_playlist_size = sizeof example_playlist / sizeof example_playlist[0];

}  // namespace vantory::testing
