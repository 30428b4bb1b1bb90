// M3U8: "#EXTM3U", then per entry "#EXTINF:<seconds>,<artist - title>" and its location, in
// UTF-8 with LF line ends. An unknown length is -1; without a title the file name is shown.
#include "extras/extras_format.h"

namespace vantory::extras {

namespace {

class m3u8_format : public extras_format {
public:
    void get_name(string_buffer& out) override { out.replace("M3U8"); }
    bool get_description(string_buffer& out) override {
        out.replace("Converts your playlist to an M3U8 playlist (UTF-8, with lengths and titles)");
        return true;
    }
    void get_file_types(string_buffer& out) override { out.replace("M3U8 Playlist|*.m3u8"); }
    bool get_header(string_buffer& out) override {
        out.replace("#EXTM3U\n");
        return true;
    }
    bool get_footer(string_buffer&) override { return false; }
    void format_line(string_buffer& line, int32_t, int32_t) override {
        rewrite_line(line, [](const entry_fields& fields, growable_string& out) {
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
            out.append(fields[entry_field::location].text, fields[entry_field::location].length);
            out.append("\n");
        });
    }

protected:
    ~m3u8_format() = default;
};

}  // namespace

output_format* create_m3u8_format() noexcept { return per_request_object<m3u8_format>::create(); }

}  // namespace vantory::extras
