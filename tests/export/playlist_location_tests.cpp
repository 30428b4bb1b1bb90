// Locations as formats write them: plain where a reader gets the same file back, a `file:` URL
// where it would not, relative at or below the output's folder.
#include "export/playlist_location.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace vantory;

std::string written(const std::string& location, location_form form, const char* output, bool relative = true) {
    location_options options;
    options.relative = relative;
    options.set_output_path(output);
    growable_string out;
    append_location(location.data(), int32_t(location.size()), form, options, out);
    return std::string(out.get_text(), std::size_t(out.get_length()));
}

// A plain path on a playlist line as this system's players write it: with backslashes on
// Windows. URLs keep their slashes.
std::string on_this_system(const std::string& line) {
#if defined(_WIN32)
    if (has_url_scheme(line.data(), int32_t(line.size()))) return line;
    std::string native = line;
    for (char& c : native) {
        if (c == '/') c = '\\';
    }
    return native;
#else
    return line;
#endif
}

TEST(playlist_location, playlist_lines_are_plain_where_safe_and_file_urls_elsewhere) {
    const struct {
        std::string location;
        const char* output;
        bool relative;
        std::string expected;
    } rows[] = {
        {"/m/a b.flac", "/m/list.m3u8", true, "a b.flac"},
        {"/m/sub/a.flac", "/m/list.m3u8", true, "sub/a.flac"},
        {"/m/a.flac", "/m/list.m3u8", false, "/m/a.flac"},
        {"/music/a.flac", "/m/list.m3u8", true, "/music/a.flac"},  // "/m" is no folder of "/music"
        {"/other/a.flac", "/m/list.m3u8", true, "/other/a.flac"},
        {"/a.flac", "/list.m3u8", true, "a.flac"},
        {"/m/a.flac", "-", true, "/m/a.flac"},  // standard output: no folder
        {"/m/100%20.flac", "/m/l.pls", true, "100%20.flac"},
        // What a reader would take for a directive, a URL or a drive gets "./".
        {"/m/#1.flac", "/m/l.m3u8", true, "./#1.flac"},
        {"/m/http:x.flac", "/m/l.m3u8", true, "./http:x.flac"},
        {"/m/#1.flac", "/m/l.m3u8", false, "/m/#1.flac"},
        // Line breaks, controls, bytes that are no UTF-8, surrounding spaces: a file: URL.
        {"/m/new\nline.flac", "/m/l.m3u8", true, "file:///m/new%0Aline.flac"},
        {"/m/tab\t.flac", "/m/l.m3u8", true, "file:///m/tab%09.flac"},
        {"/m/lat\xe9in.flac", "/m/l.m3u8", true, "file:///m/lat%E9in.flac"},
        {"/m/\xed\xa0\x80.flac", "/m/l.m3u8", true, "file:///m/%ED%A0%80.flac"},
        {"/m/line\xe2\x80\xa8sep.flac", "/m/l.m3u8", true, "file:///m/line%E2%80%A8sep.flac"},
        {"/m/c1\xc2\x85.flac", "/m/l.m3u8", true, "file:///m/c1%C2%85.flac"},
        {"/m/trailing.flac ", "/m/l.m3u8", true, "file:///m/trailing.flac%20"},
        {"/m/ leading.flac", "/m/l.m3u8", true, "file:///m/%20leading.flac"},
        {"/m/ leading.flac", "/m/l.m3u8", false, "/m/ leading.flac"},
        {"/m/東京.flac", "/m/l.m3u8", true, "東京.flac"},
        // Windows paths: the drive compares without case.
        {"C:/m/a.flac", "c:/m/l.m3u8", true, "a.flac"},
        // A Windows host names the output with backslashes.
        {"C:/m/sub/a.flac", "C:\\m\\l.m3u8", true, "sub/a.flac"},
        {"C:/music/a.flac", "C:\\m\\l.m3u8", true, "C:/music/a.flac"},
        {"C:/m/a\x01.flac", "D:/l.m3u8", true, "file:///C:/m/a%01.flac"},
        {"//server/share/a\n.flac", "/m/l.m3u8", true, "file://server/share/a%0A.flac"},
        // URLs stay as they are, but for control bytes.
        {"http://host/a b?x=%20#f", "/m/l.m3u8", true, "http://host/a b?x=%20#f"},
        {"http://host/a\nb", "/m/l.m3u8", true, "http://host/a%0Ab"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(written(row.location, location_form::playlist_line, row.output, row.relative),
                  on_this_system(row.expected))
            << row.location;
    }
}

TEST(playlist_location, uris_encode_every_byte_that_needs_it) {
    const struct {
        std::string location;
        const char* output;
        std::string expected;
    } rows[] = {
        {"/m/a b.flac", "/m/l.xspf", "a%20b.flac"},
        {"/m/a b.flac", "/x/l.xspf", "file:///m/a%20b.flac"},
        {"/m/a:b#c?d%e&.flac", "/x/l.xspf", "file:///m/a%3Ab%23c%3Fd%25e%26.flac"},
        {"/m/a:b.flac", "/m/l.xspf", "a%3Ab.flac"},  // a colon could start a scheme
        {"/m/lat\xe9in\n.flac", "/x/l.xspf", "file:///m/lat%E9in%0A.flac"},
        {"C:/m/a.flac", "/x/l.xspf", "file:///C:/m/a.flac"},
        {"//server/share/a.flac", "/x/l.xspf", "file://server/share/a.flac"},
        {"https://host/a.flac?x=1", "/m/l.xspf", "https://host/a.flac?x=1"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(written(row.location, location_form::uri, row.output), row.expected) << row.location;
    }
}

TEST(playlist_location, the_field_gives_back_its_bytes) {
    const struct {
        std::string field;
        std::string bytes;
    } rows[] = {
        {"/a%25b%1F%03c", "/a%b\x1f\x03" "c"}, {"%e9%E9", "\xe9\xe9"}, {"%", "%"}, {"%4", "%4"}, {"%zz%", "%zz%"},
    };
    for (const auto& row : rows) {
        growable_string out;
        ASSERT_TRUE(decode_location_field(row.field.data(), int32_t(row.field.size()), out));
        EXPECT_EQ(std::string(out.get_text(), std::size_t(out.get_length())), row.bytes) << row.field;
    }
}

}  // namespace
