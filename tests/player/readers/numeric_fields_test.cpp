// The numbers the readers take from playlists: lengths in M3U, PLS and XSPF, and the track
// numbers and index times of CUE sheets. Each table says which texts are read and as what, and
// which are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::load;
using testing::temp_folder;
using testing::xspf_available;

const double unknown = std::numeric_limits<double>::quiet_NaN();

// Whether `got` is `expected`, an unknown length (NaN) matching only another.
bool same_length(double got, double expected) {
    return std::isnan(expected) ? std::isnan(got) : got == expected;
}

// A length is a positive, finite decimal number of seconds; anything else leaves it unknown,
// and the entry is kept either way. XSPF gives milliseconds.
TEST(numeric_fields, lengths_in_every_playlist_format) {
    const struct {
        const char* text;
        double seconds;
    } rows[] = {
        {"245", 245},
        {"1", 1},
        {"007", 7},
        {"123.5", 123.5},
        {"0.25", 0.25},
        {"999999999", 999999999},    // the most digits read without a floating-point parse
        {"4294967296", 4294967296},  // past 32 bits
        {"1e3", 1000},
        {"0", unknown},
        {"-1", unknown},
        {"-0.5", unknown},
        {"", unknown},
        {"abc", unknown},
        {"12abc", unknown},
        {"1;5", unknown},
        {"0x10", unknown},
        {"inf", unknown},
        {"nan", unknown},
        {"1e999", unknown},
    };
    temp_folder folder;
    for (const auto& row : rows) {
        const std::string text = row.text;
        const std::string m3u = folder.write("list.m3u", "#EXTM3U\n#EXTINF:" + text + ",A - B\nhttp://example.org/a\n");
        const std::string pls =
            folder.write("list.pls", "[playlist]\nFile1=http://example.org/a\nLength1=" + text + "\n");
        for (const std::string& path : {m3u, pls}) {
            const testing::load_result result = load({path});
            ASSERT_EQ(result.entries.size(), 1u) << path << " " << text;
            EXPECT_TRUE(same_length(result.entries[0].length, row.seconds))
                << path << " \"" << text << "\" gave " << result.entries[0].length;
        }
        if (!xspf_available()) continue;
        const std::string xspf = folder.write(
            "list.xspf", "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList><track>"
                         "<location>http://example.org/a</location><duration>" + text +
                             "</duration></track></trackList></playlist>");
        const testing::load_result result = load({xspf});
        ASSERT_EQ(result.entries.size(), 1u) << text;
        EXPECT_TRUE(same_length(result.entries[0].length, row.seconds / 1000))
            << "xspf \"" << text << "\" gave " << result.entries[0].length;
    }
}

// INDEX times are minutes, seconds below 60 and frames below 75 (a frame is 1/75 s): the time
// given to track 2 ends track 1, which starts at 0. A time that is no such form skips the line,
// so track 2 has no INDEX and is skipped too.
TEST(numeric_fields, cue_index_times) {
    const struct {
        const char* time;
        double seconds;  // track 1's length; negative: the line is refused
    } rows[] = {
        {"00:00:01", 1.0 / 75},
        {"00:01:00", 1},
        {"03:00:00", 180},
        {"00:59:74", 59 + 74.0 / 75},
        {"1:2:3", 62 + 3.0 / 75},
        {"120:00:00", 7200},           // past 99 minutes: a long file, still a time
        {"999999999:00:00", 59999999940},
        {"00:60:00", -1},
        {"00:00:75", -1},
        {"00:00", -1},
        {"00:00:00:00", -1},
        {"-1:00:00", -1},
        {"00:00:0x", -1},
        {"0000000001:00:00", -1},  // ten digits
        {"::", -1},
    };
    temp_folder folder;
    load_options no_audio;
    no_audio.no_tags = true;
    for (const auto& row : rows) {
        const std::string sheet = folder.write(
            "sheet.cue", std::string("FILE \"album.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                     "  TRACK 02 AUDIO\n    INDEX 01 ") + row.time + "\n");
        const testing::load_result result = load({sheet}, no_audio);
        if (row.seconds < 0) {
            ASSERT_EQ(result.entries.size(), 1u) << row.time;
            ASSERT_FALSE(result.report.items().empty()) << row.time;
            EXPECT_NE(result.report.items()[0].text.find("INDEX is not"), std::string::npos)
                << row.time << ": " << result.report.items()[0].text;
        } else {
            ASSERT_EQ(result.entries.size(), 2u) << row.time;
            EXPECT_DOUBLE_EQ(result.entries[0].length, row.seconds) << row.time;
        }
    }
}

// TRACK numbers are whole numbers from 1, of at most nine digits; the number is the entry's
// %tracknumber% without its leading zeros.
TEST(numeric_fields, cue_track_numbers) {
    const struct {
        const char* number;
        const char* tracknumber;  // null: refused
    } rows[] = {
        {"1", "1"},           {"01", "1"},     {"099", "99"}, {"999999999", "999999999"},
        {"0", nullptr},       {"00", nullptr}, {"-1", nullptr}, {"1a", nullptr},
        {"1000000000", nullptr}, {"+1", nullptr},
    };
    temp_folder folder;
    load_options no_audio;
    no_audio.no_tags = true;
    for (const auto& row : rows) {
        const std::string sheet = folder.write(
            "sheet.cue", std::string("FILE \"album.flac\" WAVE\n  TRACK ") + row.number + " AUDIO\n    INDEX 01 00:00:00\n");
        const testing::load_result result = load({sheet}, no_audio);
        if (!row.tracknumber) {
            EXPECT_TRUE(result.entries.empty()) << row.number;
            ASSERT_FALSE(result.report.items().empty()) << row.number;
            EXPECT_NE(result.report.items()[0].text.find("TRACK without a track number"), std::string::npos)
                << row.number << ": " << result.report.items()[0].text;
        } else {
            ASSERT_EQ(result.entries.size(), 1u) << row.number;
            EXPECT_EQ(result.entries[0].fields.find("tracknumber"), std::string_view(row.tracknumber)) << row.number;
        }
    }
}

}  // namespace
}  // namespace vantory::player
