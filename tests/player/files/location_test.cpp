// Where a written location points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/files/location.h"
#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::load_and_dump;
using testing::temp_folder;

// "!" followed by the problem stands for a refused location.
std::string outcome(const resolved_location& place) {
    // The refusal is tested first, so a refused location shows its problem and nothing of `is_url`
    // or `resolved`. The three prefixes keep the results apart: a row fails when the text is right
    // but a path was taken for a URL.
    if (!place.ok) return "!" + place.problem;
    return (place.is_url ? "url " : "path ") + place.resolved;
}

// With only `folder` set, a plain location is a file name and its escapes stay, so `a%20b.mp3`
// keeps its `%20`, while a `file:` URL is decoded. Surplus `..` steps stop at the root: from
// `/music/lists`, `../../../../x.mp3` uses two steps to reach `/` and the other two change
// nothing. A drive such as `C:/` and a share such as `//server/share` are roots in the same way.
TEST(location, resolution_rules) {
    location_base base;
    base.folder = "/music/lists";  // does not exist, so every backslash is a separator
    const struct {
        const char* written;
        const char* expected;
    } cases[] = {
        {"a.mp3", "path /music/lists/a.mp3"},
        {"sub/./b.mp3", "path /music/lists/sub/b.mp3"},
        {"../other/c.mp3", "path /music/other/c.mp3"},
        {"../../../../x.mp3", "path /x.mp3"},
        {"a%20b.mp3", "path /music/lists/a%20b.mp3"},
        {"sub\\d.mp3", "path /music/lists/sub/d.mp3"},
        {"/abs//e.mp3", "path /abs/e.mp3"},
        {"/abs\\e.mp3", "path /abs/e.mp3"},
        {"C:\\Music\\f.mp3", "path C:/Music/f.mp3"},
        {"c:/Music/../g.mp3", "path c:/g.mp3"},
        {"C:\\..\\h.mp3", "path C:/h.mp3"},
        {"\\\\server\\share\\..\\..\\i.mp3", "path //server/share/i.mp3"},
        {"C:j.mp3", "path /music/lists/C:j.mp3"},  // one letter is no scheme, and no root either
        {"http://host/a%20b.mp3?x=1", "url http://host/a%20b.mp3?x=1"},
        {"HTTPS://Host/x", "url HTTPS://Host/x"},
        {"mms://radio/live", "url mms://radio/live"},
        {"file:///music/a%20b.mp3", "path /music/a b.mp3"},
        {"file://localhost/music/c%2Fd.mp3", "path /music/c/d.mp3"},
        {"FILE://LocalHost/music/x.mp3", "path /music/x.mp3"},
        {"file:/music/%C3%A9.mp3", "path /music/\xC3\xA9.mp3"},
        {"file:///C:/Music/x%20y.mp3", "path C:/Music/x y.mp3"},
        {"file:///music/../../x.mp3", "path /x.mp3"},
        {"file:///music/100%.mp3", "path /music/100%.mp3"},  // a % that starts no escape stays
        {"file:///music/%zz%4", "path /music/%zz%4"},
        {"file://otherhost/share/a.mp3", "url file://otherhost/share/a.mp3"},
        {"file:///music/%00.mp3", "!the file URL holds %00"},
        {"file:relative%20one.mp3", "path /music/lists/relative one.mp3"},  // the non-strict form
        {"File:../up.mp3", "path /music/up.mp3"},
        {"file:///music/Song%20#1?.mp3", "path /music/Song #1?.mp3"},  // `#` and `?` are in the name
        {"notes:v2.mp3", "path /music/lists/notes:v2.mp3"},  // no known scheme: a file name
        {"rtsp://radio/live", "url rtsp://radio/live"},
        {"file://", "!the file URL names no absolute path"},
        {"", "!empty location"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.written);
        // Refusals go through the same comparison as successes, so the wording of each problem is
        // fixed by these rows too.
        EXPECT_EQ(outcome(resolve_location(row.written, base)), row.expected);
    }
}

// Where every location is a URI reference, as in XSPF.
TEST(location, uri_references_against_a_playlist) {
    location_base base;
    // The space in the playlist's name becomes `%20` in the base, which keeps the base a valid
    // URI. The name itself is only the last segment, which a relative reference replaces, so `a
    // b.flac` lands in `/music/lists/`.
    base.uri = file_uri_from_path("/music/lists/my list.xspf");
    const struct {
        const char* written;
        const char* expected;
    } cases[] = {
        {"../Mot%C3%B6rhead/Ace%20of%20Spades/02%20Love.ogg", "path /music/Mot\xC3\xB6rhead/Ace of Spades/02 Love.ogg"},
        {"a%20b.flac", "path /music/lists/a b.flac"},
        {"a b.flac", "path /music/lists/a b.flac"},
        {"/abs/x%20y.mp3", "path /abs/x y.mp3"},
        {"sub\\c.mp3", "path /music/lists/sub/c.mp3"},
        {"Song #1.mp3", "path /music/lists/Song #1.mp3"},
        {"C:\\Music\\f.mp3", "path C:/Music/f.mp3"},
        {"C:j.mp3", "path /music/lists/C:j.mp3"},
        {"file:///srv/e%C3%A9.ogg", "path /srv/e\xC3\xA9.ogg"},
        {"file:x.ogg", "path /music/lists/x.ogg"},
        {"//otherhost/share/x.ogg", "url file://otherhost/share/x.ogg"},
        {"http://host/a%20b.mp3", "url http://host/a%20b.mp3"},
        {"notes:v2.ogg", "url notes:v2.ogg"},  // a reference with a scheme is absolute
        {"x%00y.ogg", "!the file URL holds %00"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.written);
        // Compared with the folder base above, two answers change: `a%20b.flac` is now decoded to
        // a name with a space, and `notes:v2.ogg` is a URL instead of a file name. A reference
        // that starts with `//` takes its scheme from the base, which is why
        // `//otherhost/share/x.ogg` comes out as a `file:` URL.
        EXPECT_EQ(outcome(resolve_location(row.written, base)), row.expected);
    }
}

TEST(location, uri_references_against_a_url) {
    location_base base;
    // The query belongs to the playlist alone. `a.mp3` replaces `list.xspf?session=1` as a whole,
    // while `?other` keeps the path and replaces just the query. Escapes stay as written, since
    // the results are URLs and not file names.
    base.uri = "http://host/lists/list.xspf?session=1";
    const struct {
        const char* written;
        const char* expected;
    } cases[] = {
        {"a.mp3", "url http://host/lists/a.mp3"},
        {"../b%20c.mp3", "url http://host/b%20c.mp3"},
        {"/d.mp3", "url http://host/d.mp3"},
        {"?other", "url http://host/lists/list.xspf?other"},
        {"ftp://elsewhere/e.mp3", "url ftp://elsewhere/e.mp3"},
        {"file:e.mp3", "!the file URL names no absolute path"},
        {"C:\\Music\\f.mp3", "path C:/Music/f.mp3"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.written);
        // A base on a web host offers no local folder, so `file:e.mp3` has nothing to be relative
        // to and is refused. A drive path needs no base and stays a local path even here.
        EXPECT_EQ(outcome(resolve_location(row.written, base)), row.expected);
    }
}

// RFC 3986 section 5.4, every example, against its base.
TEST(location, reference_resolution_examples_of_rfc_3986) {
    // The last segment is `d;p`, and `;` has no special meaning in the merge. For `../g` that
    // segment is dropped to leave `/b/c/`, then `..` removes `c`, giving `/b/g`. Dot segments are
    // removed from the path alone, so `g?y/../x` keeps its dots.
    const char* const base = "http://a/b/c/d;p?q";
    const struct {
        const char* reference;
        const char* expected;
    } cases[] = {
        // 5.4.1, normal examples.
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // 5.4.2, abnormal examples.
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.reference);
        // The last argument chooses strict parsing. Each row is run both ways because the choice
        // may matter only for a reference that repeats the base's own scheme, and no row of the
        // table does.
        EXPECT_EQ(resolve_uri_reference(row.reference, base, true), row.expected);
        EXPECT_EQ(resolve_uri_reference(row.reference, base, false), row.expected);
    }
    // The one example where the strict and the backward-compatible parsers differ.
    EXPECT_EQ(resolve_uri_reference("http:g", base, true), "http:g");
    // The lenient parser ignores a scheme equal to the base's, so `http:g` is read as plain `g`
    // and merged. The strict one takes it as a complete URI and leaves it alone.
    EXPECT_EQ(resolve_uri_reference("http:g", base, false), "http://a/b/c/g");
}

// A `%` in a path must itself be escaped, or `100%` followed by two hex digits would decode to
// another name. `#`, `?` and the brackets are escaped as well, while the marks in the `/keep/` row
// may stand in a path as they are. A drive path gains a slash in front, so that `C:` is not read
// as a host.
TEST(location, file_uris_of_paths) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/music/a b/100%/Mot\xC3\xB6rhead", "file:///music/a%20b/100%25/Mot%C3%B6rhead"},
        {"/x/#1?[y]", "file:///x/%231%3F%5By%5D"},
        {"/keep/-._~!$&'()*+,;=:@", "file:///keep/-._~!$&'()*+,;=:@"},
        {"C:/Music/x", "file:///C:/Music/x"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(file_uri_from_path(row.path), row.expected);
        // Back to the same path through the resolver.
        location_base base;
        // This folder appears in no row, so a path that was wrongly taken as relative would show
        // it in the result.
        base.folder = "/elsewhere";
        EXPECT_EQ(outcome(resolve_location(file_uri_from_path(row.path), base)), std::string("path ") + row.path);
    }
}

// In M3U and PLS, `file:` URLs are URI references against the playlist's place, decoded;
// plain paths stay as written.
TEST(location, file_urls_in_m3u_and_pls) {
    // `$DIR` in the expected text stands for this folder, whose path differs between runs. The
    // playlists lie in its `lists` subfolder, so `file:rel%20x.mp3` resolves inside `lists` and
    // `FILE:../up%20y.mp3` one level above it.
    temp_folder folder;
    const std::string absolute = file_uri_from_path(folder / "abs dir/a b.mp3");
    const std::vector<std::string> written = {
        absolute, "file:rel%20x.mp3", "FILE:../up%20y.mp3", "file:///C:/Music/z%20z.mp3",
        "plain%20path.mp3", "notes:v2.mp3",
    };
    const std::string expected = R"(#1 file://$DIR/abs%20dir/a%20b.mp3
  resolved $DIR/abs dir/a b.mp3
#2 file:rel%20x.mp3
  resolved $DIR/lists/rel x.mp3
#3 FILE:../up%20y.mp3
  resolved $DIR/up y.mp3
#4 file:///C:/Music/z%20z.mp3
  resolved C:/Music/z z.mp3
#5 plain%20path.mp3
  resolved $DIR/lists/plain%20path.mp3
#6 notes:v2.mp3
  resolved $DIR/lists/notes:v2.mp3
)";
    load_options without_tags;
    // None of the songs named in the playlists is created here, so there are no tags to read.
    without_tags.no_tags = true;
    std::string m3u;
    std::string pls = "[playlist]\n";
    for (std::size_t index = 0; index < written.size(); ++index) {
        m3u += written[index] + "\n";
        // PLS keys count from 1, so index 0 is written as `File1`. Both playlists thus hold the
        // same entries in the same order.
        pls += "File" + std::to_string(index + 1) + "=" + written[index] + "\n";
    }
    // One expected text serves both formats, so a rule changed for one of them alone fails here.
    EXPECT_EQ(load_and_dump(folder.write("lists/list.m3u8", m3u), folder.path(), without_tags), expected);
    EXPECT_EQ(load_and_dump(folder.write("lists/list.pls", pls), folder.path(), without_tags), expected);
}

// The answer depends on the disk at the time of the call, not on the text alone. Only
// `odd\name.mp3` is created in the base folder, so its backslash is kept, while `odd\other.mp3` is
// not found there and is split into a folder and a name.
TEST(location, backslash_is_literal_only_where_that_name_exists) {
    testing::temp_folder folder;
    folder.write("odd\\name.mp3", "");
    location_base base;
    base.folder = folder.path();
    EXPECT_EQ(outcome(resolve_location("odd\\name.mp3", base)), "path " + folder.path() + "/odd\\name.mp3");
    EXPECT_EQ(outcome(resolve_location("odd\\other.mp3", base)), "path " + folder.path() + "/odd/other.mp3");
}

TEST(location, bases_from_written_locations) {
    const std::string outer = "file:///srv/lists/list.xspf";
    const struct {
        const char* written;
        const char* expected;
    } cases[] = {
        {"../albums/", "file:///srv/albums/"},
        {"music", "file:///srv/lists/music"},  // no `/` at the end: a file's name, replaced later
        {"/other/", "file:///other/"},
        {"http://host/a/", "http://host/a/"},
        {"C:\\Music\\", "file:///C:/Music/"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.written);
        EXPECT_EQ(base_uri_from(row.written, outer), row.expected);
    }
}

// A relative path has no root to stop at, so surplus `..` steps are kept: in `a/../../b` the first
// one cancels `a` and the second stays, giving `../b`. A path with nothing left becomes `.`, not
// an empty string. The flag decides whether a drive or a leading `//` counts as a root; without
// it, `//x//y/` shrinks to `/x/y`.
TEST(location, lexical_cleaning) {
    const struct {
        const char* path;
        bool windows_style;
        const char* expected;
    } cases[] = {
        {"/a/./b/../c", false, "/a/c"},
        {"/../a", false, "/a"},
        {"a/../../b", false, "../b"},
        {"a/..", false, "."},
        {"", false, "."},
        {"//x//y/", false, "/x/y"},
        {"C:/a/../..", true, "C:/"},
        {"C:", true, "C:/"},
        {"//srv/share/../x", true, "//srv/share/x"},
        {"//srv", true, "//srv"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(clean_path(row.path, row.windows_style), row.expected);
    }
}

TEST(location, what_is_a_url) {
    const struct {
        const char* text;
        bool url;
    } cases[] = {
        {"file:x", true},        {"FILE:///x", true},     {"http://h/", true},     {"HTTPS://h/", true},
        {"Rtsp://h/", true},     {"mms://h/", true},      {"sftp://h/x", true},    {"notes:v2.html", false},
        {"C:\\x", false},       {"C:x", false},          {"svn+ssh://x", false},  {"1http://x", false},
        {"http", false},         {"a b:c", false},        {"/http://x", false},    {"", false},
        {"\xC3\xA9http://x", false},
    };
    for (const auto& row : cases) EXPECT_EQ(is_url(row.text), row.url) << row.text;
}

}  // namespace
}  // namespace vantory::player
