// CUE sheets as people write them by hand, read without opening the audio files.
#include <gtest/gtest.h>

#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::load_and_dump;
using testing::temp_folder;

TEST(cue_reader, unquoted_values_and_tracks_without_an_index) {
    temp_folder folder;
    const std::string sheet = folder.write("sheet.cue", R"(PERFORMER Some Band
TITLE Best Of
REM COMMENT ripped at home
FILE My Album.wav WAVE
  TRACK 01 AUDIO
    TITLE First Song
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Has no index"
  TRACK 03 AUDIO
    TITLE Third
    PERFORMER "A Guest"
    INDEX 01 03:00:00
)");
    load_options no_audio;
    no_audio.no_tags = true;
    // Track 2 is skipped, so track 1 runs to track 3's start; the last one's end is unknown
    // while its audio file is not opened.
    EXPECT_EQ(load_and_dump(sheet, folder.path(), no_audio), R"(#1 My Album.wav
  resolved $DIR/My Album.wav
  length 180
  album Best Of
  artist Some Band
  comment ripped at home
  cue sheet $DIR/sheet.cue
  cue start 0.000
  title First Song
  tracknumber 1
#2 My Album.wav
  resolved $DIR/My Album.wav
  album Best Of
  artist A Guest
  comment ripped at home
  cue sheet $DIR/sheet.cue
  cue start 180.000
  title Third
  tracknumber 3
warning $DIR/sheet.cue:8: track 2 skipped: it has no INDEX
)");
}

}  // namespace
}  // namespace vantory::player
