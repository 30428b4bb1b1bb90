// PLS playlists, read through the loader and dumped as text.
#include <gtest/gtest.h>

#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::load_and_dump;
using testing::temp_folder;

// Writes small PLS lists and compares the dumped entries and warnings with exact text. Between
// them the tests cover entry order, the need for a [playlist] section, and keys or values that
// cannot be used.
TEST(pls_reader, entries_ordered_by_number) {
    temp_folder folder;
    const std::string list = folder.write("list.pls", R"(File1=ignored, before the section
[Playlist]
; a comment
# another
NumberOfEntries=9
file10 = ten.mp3
File2=two.mp3
Title2=Alpha - Second - Take 2
Length2=123.5
FILE3=three.mp3
length3=-1
Title4=No file for four
File5=five.mp3
File5=five-again.mp3
Length5=0
File6=http://radio.example/live
Title6=Just A Title
no equals sign here
Version=2
[other]
File7=seven.mp3
)");
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(#1 two.mp3
  resolved $DIR/two.mp3
  length 123.5
  artist Alpha
  title Second - Take 2
#2 three.mp3
  resolved $DIR/three.mp3
#3 five-again.mp3
  resolved $DIR/five-again.mp3
#4 http://radio.example/live
  resolved http://radio.example/live
  title Just A Title
#5 ten.mp3
  resolved $DIR/ten.mp3
warning $DIR/list.pls:14: File5 given again: this value replaces the one on line 13
warning $DIR/list.pls:18: line ignored: it is not key=value
warning $DIR/list.pls:12: entry 4 skipped: it has no File4
)");
}

TEST(pls_reader, without_a_playlist_section_is_an_error) {
    temp_folder folder;
    const std::string list = folder.write("list.pls", "File1=a.mp3\n[other]\nFile2=b.mp3\n");
    const testing::load_result result = testing::load({list});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(testing::dump(result, folder.path()), R"(error $DIR/list.pls: not a PLS playlist: it has no [playlist] section
)");
}

TEST(pls_reader, odd_keys_and_empty_values) {
    temp_folder folder;
    // Twenty nines exceed even a 64-bit number, so that key is refused like the bare "File". An
    // empty File1 and an absent File2 get different warnings.
    const std::string list = folder.write("list.pls", "[playlist]\nFile=a.mp3\nFile1=\nFile99999999999999999999=x.mp3\nTitle2=t\nLength2=5\n");
    EXPECT_EQ(load_and_dump(list, folder.path()), R"(warning $DIR/list.pls:2: line ignored: the key has no usable entry number
warning $DIR/list.pls:4: line ignored: the key has no usable entry number
warning $DIR/list.pls:3: entry skipped: empty location
warning $DIR/list.pls:5: entry 2 skipped: it has no File2
)");
}

}  // namespace
}  // namespace vantory::player
