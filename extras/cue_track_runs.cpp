/*
 * Folds consecutive CUE tracks that share a sheet, or an audio file when the sheet is unknown,
 * into one written location. `next` sorts each entry and keeps the tallies, `append_run_location`
 * writes the same bytes that `next` compared, and `warn` turns the tallies into one message, so it
 * belongs after the last `next`.
 */
#include "extras/cue_track_runs.h"

#include <cmath>
#include <string_view>

#include "extras/extras_format.h"

namespace vantory::extras {

namespace {

field_text run_of(const entry_fields& fields) {
    const field_text sheet = fields.cue_sheet_bytes();
    return sheet.empty() ? fields.location_bytes() : sheet;
}

}  // namespace

cue_track_runs::step cue_track_runs::next(const entry_fields& fields) {
    if (std::isnan(fields.start_seconds())) {
        in_run_ = false;
        return step::not_a_track;
    }
    ++tracks_;
    const field_text run = run_of(fields);
    // `run_` still holds the old sheet after an ordinary entry, hence the flag: sheets A, A, B, an
    // ordinary entry, then B give first, folded, first, not_a_track, first, which is four tracks
    // in three runs.
    if (in_run_ && std::string_view(run.text, std::size_t(run.length)) ==
                       std::string_view(run_.get_text(), std::size_t(run_.get_length()))) {
        return step::folded;
    }
    run_.set(run.text, run.length);
    in_run_ = true;
    ++runs_;
    return step::first;
}

void cue_track_runs::append_run_location(const entry_fields& fields, const location_options& options,
                                         string_buffer& out) {
    const field_text run = run_of(fields);
    append_location(run.text, run.length, location_form::playlist_line, options, out);
}

void cue_track_runs::warn(const char* format) const {
    if (tracks_ == 0) return;
    growable_string text;
    text.append(format);
    text.append(" cannot point into a file: ");
    text.append_decimal(tracks_);
    text.append(tracks_ == 1 ? " CUE track is written as " : " CUE tracks are written as ");
    text.append_decimal(runs_);
    text.append(runs_ == 1 ? " entry" : " entries");
    text.append(", the CUE sheet (or the audio file when the sheet is unknown) once for each run of its tracks; "
                "XSPF keeps each track");
    show_warning(text.get_text());
}

}  // namespace vantory::extras
