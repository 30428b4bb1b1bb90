// M3U8: "#EXTM3U", "#PLAYLIST:<title>" when the first entry's playlist has one, then per entry
// "#EXTINF:<seconds>,<artist - title>", "#EXTART:", "#EXTALB:" and "#EXTGRP:" where known, and
// its location, in UTF-8 with LF line ends. An unknown length is -1; without a title the file
// name is shown. "#EXTART" keeps an artist that holds " - " apart from the title. CUE tracks:
// extras/cue_track_runs.h.
#include "extras/cue_track_runs.h"
#include "extras/extras_format.h"

namespace vantory::extras {

namespace {

class m3u8_format : public extras_format {
public:
    m3u8_format()
        : extras_format({"M3U8", "Converts your playlist to an M3U8 playlist (UTF-8, with lengths and titles)",
                         "M3U8 Playlist|*.m3u8|M3U Playlist (UTF-8)|*.m3u", entry_fields_spec, "#EXTM3U\n", nullptr}) {}

    // Called after every line: the warning of CUE tracks, if any.
    bool get_footer(string_buffer&) override {
        tracks_.warn("M3U8");
        return false;
    }

    void format_line(string_buffer& line, int32_t, int32_t) override {
        const bool first = number_next_entry() == 1;
        rewrite_line(line, [this, first](const entry_fields& fields, growable_string& out) {
            const auto directive = [&out](const char* name, const field_text& value) {
                if (value.empty()) return;
                out.append(name);
                out.append(value.text, value.length);
                out.append("\n");
            };
            if (first) directive("#PLAYLIST:", fields[entry_field::playlist_title]);
            switch (tracks_.next(fields)) {
                case cue_track_runs::step::folded: return;
                case cue_track_runs::step::first:
                    cue_track_runs::append_run_location(fields, locations(), out);
                    out.append("\n");
                    return;
                case cue_track_runs::step::not_a_track: break;
            }
            out.append("#EXTINF:");
            out.append_decimal(whole_seconds(fields.seconds()));
            out.append(",");
            const field_text& artist = fields[entry_field::artist];
            const field_text& title = fields[entry_field::title];
            if (!artist.empty()) {
                out.append(artist.text, artist.length);
                out.append(" - ");
            }
            const field_text& shown = title.empty() ? fields[entry_field::file_name] : title;
            out.append(shown.text, shown.length);
            out.append("\n");
            directive("#EXTART:", artist);
            directive("#EXTALB:", fields[entry_field::album]);
            directive("#EXTGRP:", fields[entry_field::grouping]);
            append_entry_location(fields, location_form::playlist_line, out);
            out.append("\n");
        });
    }

protected:
    ~m3u8_format() = default;

private:
    cue_track_runs tracks_;
};

}  // namespace

output_format* create_m3u8_format() noexcept { return per_request_object<m3u8_format>::create(); }

}  // namespace vantory::extras
