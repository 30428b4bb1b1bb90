// XSPF playlists, read through the loader and dumped as text.
#include <gtest/gtest.h>

#include "player/tags/audio_tags.h"
#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::load_and_dump;
using testing::temp_folder;

using testing::xspf_available;

// The playlist's own title and creator go with every track, so that a converter can write them.
TEST(xspf_reader, tracks_fields_and_bases) {
    if (!xspf_available()) GTEST_SKIP() << "built without XSPF support";
    temp_folder folder;
    folder.make_folder("albums");
    // Durations are milliseconds, so 61250 is 61.25 s; -5 and "soon" leave the length out without
    // a warning. Of two locations the first counts. The album loses its outer spaces, the CDATA
    // text keeps its angle brackets, and the track number keeps the zero in "03".
    const std::string list = folder.write("lists/list.xspf", R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/">
  <title>Road &amp; Rail</title>
  <creator>Compiler</creator>
  <trackList>
    <track>
      <duration>61250</duration>
      <title>First</title>
      <creator>Alpha</creator>
      <location>a%20b.flac</location>
      <location>second-location-ignored.flac</location>
      <album>  Album &amp; More  </album>
      <trackNum>03</trackNum>
      <annotation><![CDATA[Note <1>]]></annotation>
      <image>cover.jpg</image>
    </track>
    <track xml:base="../albums/">
      <location>x/../c.mp3</location>
    </track>
    <track>
      <title>No location here</title>
    </track>
    <track xml:base="http://host/music/">
      <location>d.mp3</location>
      <duration>-5</duration>
    </track>
    <track>
      <location>file:///srv/e%C3%A9.ogg</location>
      <duration>soon</duration>
    </track>
  </trackList>
</playlist>
)");
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(#1 a%20b.flac
  resolved $DIR/lists/a b.flac
  length 61.25
  album Album & More
  artist Alpha
  comment Note <1>
  playlist creator Compiler
  playlist title Road & Rail
  title First
  tracknumber 03
#2 x/../c.mp3
  resolved $DIR/albums/c.mp3
  playlist creator Compiler
  playlist title Road & Rail
#3 d.mp3
  resolved http://host/music/d.mp3
  playlist creator Compiler
  playlist title Road & Rail
#4 file:///srv/e%C3%A9.ogg
  resolved /srv/eé.ogg
  playlist creator Compiler
  playlist title Road & Rail
warning $DIR/lists/list.xspf:20: track skipped: it has no location
)");
}

// A Media Fragments time range names a CUE-like track of a local file: taken off the
// location, its start kept, its span the length when the track has no duration. Anything else
// after "#" stays part of the name, and a URL keeps its fragment.
TEST(xspf_reader, time_ranges_name_tracks_of_a_file) {
    if (!xspf_available()) GTEST_SKIP() << "built without XSPF support";
    temp_folder folder;
    // The first range runs from 10 to 20.5, which gives a length of 10.5. The second has a start
    // but no end, so its length comes from the duration of 4000 ms. In the third, "x" is not a
    // time and the whole "#t=x,1" stays in the file name.
    const std::string list = folder.write("list.xspf", R"(<?xml version="1.0" encoding="UTF-8"?>
<playlist version="1" xmlns="http://xspf.org/ns/0/"><trackList>
<track><location>a.flac#t=10,20.5</location></track>
<track><location>a.flac#t=npt:0</location><duration>4000</duration></track>
<track><location>a.flac#t=x,1</location></track>
<track><location>http://host/a.flac#t=10,20</location></track>
</trackList></playlist>
)");
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(#1 a.flac
  resolved $DIR/a.flac
  length 10.5
  cue start 10.000
#2 a.flac
  resolved $DIR/a.flac
  length 4
  cue start 0.000
#3 a.flac#t=x,1
  resolved $DIR/a.flac#t=x,1
#4 http://host/a.flac#t=10,20
  resolved http://host/a.flac#t=10,20
)");
}

// Every location is a URI reference: resolved against xml:base or the playlist's own place,
// then percent-decoded; `%_path%` keeps what was written.
// Bases nest: each xml:base is resolved against the one around it, from the playlist element
// down to the location itself.
TEST(xspf_reader, nested_bases_resolve_from_the_outermost_in) {
    if (!xspf_available()) GTEST_SKIP() << "built without XSPF support";
    const struct {
        const char* playlist_base;  // on <playlist>, or none
        const char* list_base;      // on <trackList>
        const char* track_base;     // on <track>
        const char* location_base;  // on <location>
        const char* location;
        const char* resolved;       // $DIR is the test's folder; the playlist is in $DIR/lists
    } rows[] = {
        {nullptr, "../albums/", "x/", nullptr, "y.flac", "$DIR/albums/x/y.flac"},
        {nullptr, "http://host/a/", "b/", nullptr, "c.mp3", "http://host/a/b/c.mp3"},
        {"http://host/", "a/", "../b/", "c/", "d.mp3", "http://host/b/c/d.mp3"},
        {nullptr, "http://host/a/", "file:///srv/music/", nullptr, "e%20f.ogg", "/srv/music/e f.ogg"},
        {"../", "albums/", nullptr, "z/", "../w.flac", "$DIR/albums/w.flac"},
        {nullptr, "sub/", "", nullptr, "v.flac", "$DIR/lists/sub/v.flac"},
    };
    temp_folder folder;
    // A null base writes no attribute at all, while an empty string writes xml:base="", a case of
    // its own.
    const auto attribute = [](const char* base) {
        return base ? std::string(" xml:base=\"") + base + "\"" : std::string();
    };
    for (const auto& row : rows) {
        // Each row overwrites the same file in lists/, so relative bases start from $DIR/lists/
        // and not from $DIR.
        const std::string list = folder.write(
            "lists/list.xspf", "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"" + attribute(row.playlist_base) +
                                   "><trackList" + attribute(row.list_base) + "><track" + attribute(row.track_base) +
                                   "><location" + attribute(row.location_base) + ">" + row.location +
                                   "</location></track></trackList></playlist>");
        // The whole dump is compared, so an unexpected field or warning fails the row as well as a
        // wrong path.
        EXPECT_EQ(load_and_dump(list, folder.path()),
                  std::string("#1 ") + row.location + "\n  resolved " + row.resolved + "\n")
            << row.resolved;
    }
}

TEST(xspf_reader, relative_percent_encoded_locations) {
    if (!xspf_available()) GTEST_SKIP() << "built without XSPF support";
    const auto without_tags = [] {
        load_options options;
        options.no_tags = true;
        return options;
    };
    temp_folder folder;
    // Several tracks tell decoding after resolving from decoding before it: %23 and %3F must end
    // up as "#" and "?" in a file name, not start a fragment or a query. Decoding happens once, so
    // %2525 becomes %25 and not a bare percent sign. The unescaped space in the third location is
    // accepted as it stands.
    const std::string list = folder.write("lists/my list.xspf", R"(<playlist version="1" xmlns="http://xspf.org/ns/0/">
  <trackList>
    <track><location>../Mot%C3%B6rhead/Ace%20of%20Spades/02%20Love.ogg</location></track>
    <track><location>Caf%C3%A9/01%20%231%3F.ogg</location></track>
    <track><location>./100%2525 a%2Fb.ogg</location></track>
    <track xml:base="../shared/"><location>x%20y.ogg</location></track>
    <track xml:base="file:///srv/radio/tonight.xspf"><location>../live%20set.ogg</location></track>
    <track xml:base="http://host/music/"><location>../a%20b.ogg</location></track>
  </trackList>
</playlist>
)");
    // For track 5 the base names a file, so its last segment is dropped: /srv/radio/tonight.xspf
    // gives /srv/radio/, and ../ leads to /srv/. Track 6 resolves to a URL, which keeps its %20,
    // while local paths are decoded.
    EXPECT_EQ(load_and_dump(list, folder.path(), without_tags()), R"(#1 ../Mot%C3%B6rhead/Ace%20of%20Spades/02%20Love.ogg
  resolved $DIR/Motörhead/Ace of Spades/02 Love.ogg
#2 Caf%C3%A9/01%20%231%3F.ogg
  resolved $DIR/lists/Café/01 #1?.ogg
#3 ./100%2525 a%2Fb.ogg
  resolved $DIR/lists/100%25 a/b.ogg
#4 x%20y.ogg
  resolved $DIR/shared/x y.ogg
#5 ../live%20set.ogg
  resolved /srv/live set.ogg
#6 ../a%20b.ogg
  resolved http://host/a%20b.ogg
)");
}

TEST(xspf_reader, prefixed_and_foreign_namespaces) {
    if (!xspf_available()) GTEST_SKIP() << "built without XSPF support";
    temp_folder folder;
    // Every element carries the prefix x:, so a reader that compared full tag names with
    // "playlist" or "track" would find nothing.
    const std::string prefixed = folder.write("prefixed.xspf", R"(<x:playlist xmlns:x="http://xspf.org/ns/0/">
<x:trackList><x:track><x:location>a.mp3</x:location><x:title>A</x:title></x:track></x:trackList>
</x:playlist>)");
    EXPECT_EQ(load_and_dump(prefixed, folder.path()), R"(#1 a.mp3
  resolved $DIR/a.mp3
  title A
)");
    const std::string foreign = folder.write("foreign.xspf", "\n<playlist xmlns=\"http://example.com/other\">\n"
                                                              "<trackList><track><location>b.mp3</location></track></trackList></playlist>");
    // A foreign namespace costs a warning, not the content: the track is still read.
    EXPECT_EQ(load_and_dump(foreign, folder.path()), R"(#1 b.mp3
  resolved $DIR/b.mp3
warning $DIR/foreign.xspf:2: the playlist's namespace is "http://example.com/other", not "http://xspf.org/ns/0/"; read as XSPF all the same
)");
}

TEST(xspf_reader, documents_that_cannot_be_read) {
    if (!xspf_available()) GTEST_SKIP() << "built without XSPF support";
    temp_folder folder;
    // The first document breaks off inside a closing tag. Its first line takes 41 bytes with the
    // newline, and the 35 up to and including "</" bring the offset to 76, where the cut-off tag
    // name begins. The empty document fails as XML, while the last one is well formed and is
    // refused for its root element.
    const struct {
        const char* bytes;
        const char* expected;
    } cases[] = {
        {"<playlist xmlns=\"http://xspf.org/ns/0/\">\n<trackList><track><location>a.mp3</loc",
         "error $DIR/list.xspf: XML error at offset 76 (line 2): Start-end tags mismatch\n"},
        {"", "error $DIR/list.xspf: XML error at offset 0 (line 1): No document element found\n"},
        {"<html><body/></html>", "error $DIR/list.xspf: not an XSPF playlist: the root element is <html>\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.bytes);
        const testing::load_result result = testing::load({folder.write("list.xspf", row.bytes)});
        EXPECT_FALSE(result.ok);
        // The truncated document already held a complete location text, yet nothing from it may be
        // kept.
        EXPECT_TRUE(result.entries.empty());
        EXPECT_EQ(testing::dump(result, folder.path()), row.expected);
    }
}

TEST(xspf_reader, invalid_utf8_in_fields_is_replaced_with_a_warning) {
    if (!xspf_available()) GTEST_SKIP() << "built without XSPF support";
    temp_folder folder;
    // The byte E9 is "é" in ISO-8859-1 but starts a three-byte sequence in UTF-8, and "<" cannot
    // continue one. The document declares no encoding, so it is read as UTF-8 and the byte is
    // replaced.
    const std::string list = folder.write("list.xspf", "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList>"
                                                        "<track><location>a.mp3</location><title>Caf\xE9</title></track>"
                                                        "</trackList></playlist>");
    // This warning counts the replaced sequences and, unlike the one for M3U text, names no line.
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(#1 a.mp3
  resolved $DIR/a.mp3
  title Caf�
warning $DIR/list.xspf: 1 invalid UTF-8 or NUL byte sequence(s) replaced with U+FFFD
)");
}

TEST(xspf_reader, encodings_the_document_declares) {
    if (!xspf_available()) GTEST_SKIP() << "built without XSPF support";
    temp_folder folder;
    // The title holds the same E9 byte as the test above. With ISO-8859-1 declared it is a proper
    // "é", so the expected dump has no warning.
    const std::string body = "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track>"
                             "<location>a.mp3</location><title>Caf\xE9</title></track></trackList></playlist>";
    // FF FE is the byte order mark of little-endian UTF-16; this document has no XML declaration,
    // so the mark is what tells its encoding.
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>a.mp3"
                                    "</location><title>Caf\xE9</title></track></trackList></playlist>")) {
        // Each character becomes two bytes, low byte first, so E9 turns into E9 00, which is
        // U+00E9. Adding a zero byte works only for characters below U+0100, which holds for this
        // text.
        utf16 += c;
        utf16 += '\0';
    }
    for (const std::string& bytes : {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + body, utf16}) {
        // The UTF-16 bytes contain NULs, which would cut the trace short if they were passed as a
        // C string; PrintToString escapes them.
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(load_and_dump(folder.write("list.xspf", bytes), folder.path()), R"(#1 a.mp3
  resolved $DIR/a.mp3
  title Café
)");
    }
}

TEST(xspf_reader, without_xml_support_the_message_says_so) {
    // The condition is the reverse of the one in the other tests here, so in any build either this
    // test or those are skipped.
    if (xspf_available()) GTEST_SKIP() << "built with XSPF support";
    temp_folder folder;
    // The file is a bare root element, and the expected error speaks of the build, not of the
    // document.
    const testing::load_result result = testing::load({folder.write("list.xspf", "<playlist/>")});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(testing::dump(result, folder.path()),
              "error $DIR/list.xspf: XSPF playlists cannot be read: this build has no XML support\n");
}

}  // namespace
}  // namespace vantory::player
