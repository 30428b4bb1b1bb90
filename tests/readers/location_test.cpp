// Where a written location points.
#include <gtest/gtest.h>

#include <string>

#include "player/readers/location.h"
#include "reader_test_support.h"

namespace vantory::player {
namespace {

// "!" followed by the problem stands for a refused location.
std::string outcome(const resolved_location& place) {
    // Folds the three possible results into one string, so that a table row needs a single
    // expected value and a URL cannot pass for a path.
    if (!place.ok) return "!" + place.problem;
    return (place.is_url ? "url " : "path ") + place.resolved;
}

TEST(location, resolution_rules) {
    location_base base;
    base.folder = "/music/lists";  // does not exist, so every backslash is a separator
    // Percent escapes are decoded only in file URLs; in a plain path "a%20b.mp3" keeps them. Steps
    // upward stop at the root, which is "/" for plain paths, "C:/" for a drive and
    // "//server/share" for a share. A file URL is local when its host is empty or localhost in any
    // case; with another host it stays a URL.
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
        {"file:relative.mp3", "!the file URL names no absolute path"},
        {"file://", "!the file URL names no absolute path"},
        {"", "!empty location"},
    };
    for (const auto& row : cases) {
        // Adds the written location to a failure message, since the comparison alone would not
        // tell which row failed.
        SCOPED_TRACE(row.written);
        EXPECT_EQ(outcome(resolve_location(row.written, base)), row.expected);
    }
}

TEST(location, relative_to_a_url_base) {
    location_base base;
    base.url = "http://host/lists/list.xspf?session=1";
    const struct {
        const char* written;
        const char* expected;
    } cases[] = {
        {"a.mp3", "url http://host/lists/a.mp3"},
        {"../b.mp3", "url http://host/b.mp3"},
        {"sub\\c.mp3", "url http://host/lists/sub/c.mp3"},
        {"/d.mp3", "path /d.mp3"},  // a root path is a local path even here
        {"ftp://elsewhere/e.mp3", "url ftp://elsewhere/e.mp3"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.written);
        EXPECT_EQ(outcome(resolve_location(row.written, base)), row.expected);
    }
}

TEST(location, backslash_is_literal_only_where_that_name_exists) {
    testing::temp_folder folder;
    // The file has to exist before resolving, because the same spelling is read as a folder and a
    // file when no such name is on the disk. The second check below shows this with a name that
    // was not created.
    folder.write("odd\\name.mp3", "");
    location_base base;
    base.folder = folder.path();
    EXPECT_EQ(outcome(resolve_location("odd\\name.mp3", base)), "path " + folder.path() + "/odd\\name.mp3");
    EXPECT_EQ(outcome(resolve_location("odd\\other.mp3", base)), "path " + folder.path() + "/odd/other.mp3");
}

TEST(location, bases_from_written_locations) {
    testing::temp_folder folder;
    // Only this folder is created, so "new/" is recognized by its slash alone and
    // "music/list.xspf" gives its folder although no such file exists.
    folder.make_folder("music");
    location_base outer;
    outer.folder = folder.path();
    const struct {
        const char* written;
        std::string folder;
        std::string url;
    } cases[] = {
        {"music", folder / "music", ""},           // an existing folder, even without a slash
        {"new/", folder / "new", ""},              // written as a folder
        {"music/list.xspf", folder / "music", ""}, // a file: its folder
        {"file:///srv/x/", "/srv/x", ""},
        {"http://host/a/", "", "http://host/a/"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.written);
        // In these rows a base has either a folder or a URL and the other stays empty, so both are
        // checked to catch a value left in the wrong one. Folders come back without a closing
        // slash, URLs keep theirs.
        const location_base base = base_from_location(row.written, outer);
        EXPECT_EQ(base.folder, row.folder);
        EXPECT_EQ(base.url, row.url);
    }
}

TEST(location, lexical_cleaning) {
    // A relative path keeps the steps upward that nothing cancels: in "a/../../b" the first
    // removes a and the second stays, giving "../b". An absolute path drops them at its root. A
    // path that cleans away to nothing becomes ".".
    const struct {
        const char* path;
        // Decides whether a drive or a leading double slash forms a root. Without it "//x//y/" is
        // an ordinary path with its slashes merged; with it "//srv/share" is kept whole and ".."
        // cannot remove the share.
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

TEST(location, schemes) {
    // A scheme needs at least two characters, so that a drive letter such as "C:" is not taken for
    // one. It begins with a letter, may contain a plus sign but no space, and must end in a colon.
    EXPECT_TRUE(has_url_scheme("ab:"));
    EXPECT_TRUE(has_url_scheme("svn+ssh://x"));
    EXPECT_FALSE(has_url_scheme("C:\\x"));
    EXPECT_FALSE(has_url_scheme("1ab:x"));
    EXPECT_FALSE(has_url_scheme("ab"));
    EXPECT_FALSE(has_url_scheme("a b:c"));
}

}  // namespace
}  // namespace vantory::player
