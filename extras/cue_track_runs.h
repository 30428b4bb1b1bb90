#pragma once
// CUE sheets' tracks in formats that cannot point into a file (M3U8, PLS): a run of tracks of
// one sheet is written once, as the sheet's location (a reader gets the tracks back from it),
// never as the whole audio file once for each track. A track whose sheet is unknown (read from
// an XSPF location with a time fragment) is written as its audio file, once for its run. The
// format warns once, at its end, when it wrote any track so.
#include <cstdint>

#include "export/playlist_location.h"
#include "extras/entry_fields.h"

namespace vantory::extras {

class cue_track_runs {
public:
    enum class step {
        not_a_track,  // written as any entry
        first,        // the first of a run: written as `append_run_location` says
        folded,       // after the first of its run: nothing is written for it
    };

    // Answers what becomes of the entry; call once for each entry, in order.
    step next(const entry_fields& fields);
    // Appends the location of the run the entry begins, as a playlist line.
    static void append_run_location(const entry_fields& fields, const location_options& options, string_buffer& out);
    // Shows the one warning of the export, naming `format`, when any entry was a track.
    void warn(const char* format) const;

private:
    growable_string run_;  // the sheet (or the file) of the run the last entry was in
    int64_t tracks_ = 0;   // the tracks in runs
    int64_t runs_ = 0;
    bool in_run_ = false;
};

}  // namespace vantory::extras
