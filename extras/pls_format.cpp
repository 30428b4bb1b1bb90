// PLS: "[playlist]", then FileN, TitleN ("artist - title", the file name standing in for a
// missing title when there is an artist) and LengthN (whole seconds, -1 when unknown) per
// entry, and NumberOfEntries and Version=2 at the end; LF line ends. CUE tracks:
// extras/cue_track_runs.h.
#include "extras/cue_track_runs.h"
#include "extras/extras_format.h"

namespace vantory::extras {

namespace {

class pls_format : public extras_format {
public:
    pls_format()
        : extras_format({"PLS", "Converts your playlist to a PLS playlist", "PLS Playlist|*.pls", entry_fields_spec,
                         "[playlist]\n", nullptr}) {}

    // Called after every line: the count is the number of entries written.
    bool get_footer(string_buffer& out) override {
        tracks_.warn("PLS");
        out.replace("NumberOfEntries=");
        out.append_decimal(entries());
        out.append("\nVersion=2\n");
        return true;
    }
    void format_line(string_buffer& line, int32_t, int32_t) override {
        rewrite_line(line, [this](const entry_fields& fields, growable_string& out) {
            const cue_track_runs::step step = tracks_.next(fields);
            if (step == cue_track_runs::step::folded) return;
            const int64_t number = number_next_entry();
            const auto key = [&out, number](const char* name) {
                out.append(name);
                out.append_decimal(number);
                out.append("=");
            };
            key("File");
            if (step == cue_track_runs::step::first) {
                cue_track_runs::append_run_location(fields, locations(), out);
                out.append("\n");
                return;
            }
            append_entry_location(fields, location_form::playlist_line, out);
            out.append("\n");
            const field_text& artist = fields[entry_field::artist];
            const field_text& title = fields[entry_field::title];
            // An artist alone would read back as the title: the file name stands in for it.
            if (!artist.empty() || !title.empty()) {
                key("Title");
                if (!artist.empty()) {
                    out.append(artist.text, artist.length);
                    out.append(" - ");
                }
                const field_text& shown = title.empty() ? fields[entry_field::file_name] : title;
                out.append(shown.text, shown.length);
                out.append("\n");
            }
            key("Length");
            out.append_decimal(whole_seconds(fields.seconds()));
            out.append("\n");
        });
    }

protected:
    ~pls_format() = default;

private:
    cue_track_runs tracks_;
};

}  // namespace

output_format* create_pls_format() noexcept { return per_request_object<pls_format>::create(); }

}  // namespace vantory::extras
