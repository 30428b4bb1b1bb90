// A small library as people tag it, made by the test with sox and metaflac: albums without an
// album artist tag, a compilation on two discs, a composer alone, dates that mix 2001 and
// 2001-05-14, names that start with accented letters, a one-file album with its CUE sheet, files
// no reader reads, an empty folder. The command runs on it as a user would.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cli/command_fixture.h"

namespace vantory::testing {
namespace {

struct tagged_file {
    const char* path;
    const char* seconds;
    std::vector<std::string> tags;
};

// lib/
//   Alpha/Spring/1.flac, 2.flac  ALBUM Spring, DATE 2001 and 2001-05-14, no album artist
//   Alpha/Winter/1.flac          ALBUM Winter, DATE 2001-03-01: between Spring's two dates
//   Bach/Air.flac                COMPOSER alone
//   Epsilon/Gig.mp3              album artist in ID3v2's TPE2, another ARTIST
//   Compilation/1-10.flac ...    ALBUMARTIST Various Artists, two discs
//   Live/Live.flac, Live.cue     a one-file album: three tracks in the sheet
//   Live/Other.cue               names Live.flac too: the first sheet has it
//   Ólafur & Co/Ró.flac          ALBUM ARTIST (the tag name with a space), another ARTIST
//   Zé Carioca/Samba.flac
//   extras/                      .aac x3, .mka, .webm, notes.txt, cover.jpg: nothing read;
//                                broken.flac, broken.mp3: not audio
//   empty/, lists-only/x.m3u8    folders that give no entry
class music_library : public vantory_command {
protected:
    void SetUp() override {
        if (std::system("command -v sox > /dev/null && command -v metaflac > /dev/null && command -v lame > /dev/null") != 0) {
            GTEST_SKIP() << "sox, metaflac and lame (packages sox, flac, lame) make the fixture";
        }
        const std::vector<tagged_file> files = {
            {"Alpha/Spring/1.flac", "1", {"ARTIST=Alpha", "ALBUM=Spring", "DATE=2001", "TRACKNUMBER=1", "TITLE=Thaw"}},
            {"Alpha/Spring/2.flac", "1",
             {"ARTIST=Alpha", "ALBUM=Spring", "DATE=2001-05-14", "TRACKNUMBER=2", "TITLE=Bloom"}},
            {"Alpha/Winter/1.flac", "1",
             {"ARTIST=Alpha", "ALBUM=Winter", "DATE=2001-03-01", "TRACKNUMBER=1", "TITLE=Frost"}},
            {"Bach/Air.flac", "1", {"COMPOSER=Bach", "ALBUM=Suites", "DATE=1720", "TRACKNUMBER=3", "TITLE=Air"}},
            {"Compilation/2-01.flac", "1",
             {"ALBUMARTIST=Various Artists", "ARTIST=Delta", "ALBUM=Hits", "DATE=2005", "DISCNUMBER=2",
              "TRACKNUMBER=1", "TITLE=Late"}},
            {"Compilation/1-10.flac", "1",
             {"ALBUMARTIST=Various Artists", "ARTIST=Echo", "ALBUM=Hits", "DATE=2005", "DISCNUMBER=1/2",
              "TRACKNUMBER=10", "TITLE=Tenth"}},
            {"Compilation/1-02.flac", "1",
             {"ALBUMARTIST=Various Artists", "ARTIST=Foxtrot", "ALBUM=Hits", "DATE=2005", "DISCNUMBER=1/2",
              "TRACKNUMBER=2", "TITLE=Second"}},
            {"Live/Live.flac", "6", {"ARTIST=Gamma", "ALBUM=Live Album", "TITLE=Whole"}},
            {"\xC3\x93lafur & Co/R\xC3\xB3.flac", "1",
             {"ALBUM ARTIST=\xC3\x93lafur & Co", "ARTIST=\xC3\x93li", "ALBUM=R\xC3\xB3", "DATE=1999", "TRACKNUMBER=1",
              "TITLE=R\xC3\xB3"}},
            {"Z\xC3\xA9 Carioca/Samba.flac", "1",
             {"ARTIST=Z\xC3\xA9 Carioca", "ALBUM=Samba", "DATE=1998", "TRACKNUMBER=1", "TITLE=Samba"}},
        };
        for (const tagged_file& file : files) {
            const fs::path path = folder / "lib" / file.path;
            fs::create_directories(path.parent_path());
            std::string command = "sox -n -r 8000 -c 1 " + quoted(path.string()) + " trim 0 " + file.seconds +
                                  " && metaflac --remove-all-tags";
            for (const std::string& tag : file.tags) command += " " + quoted("--set-tag=" + tag);
            command += " " + quoted(path.string());
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        // An MP3 whose album artist is its ID3v2 TPE2 frame.
        fs::create_directories(folder / "lib/Epsilon");
        const std::string mp3 = "sox -n -r 8000 -c 1 " + quoted((folder / "gig.wav").string()) +
                                " trim 0 1.5 && lame --quiet --tt Gig --ta Someone --tl Gig --ty 2003 --tn 1 --tv TPE2=Epsilon " +
                                quoted((folder / "gig.wav").string()) + " " + quoted((folder / "lib/Epsilon/Gig.mp3").string()) +
                                " && rm " + quoted((folder / "gig.wav").string());
        ASSERT_EQ(std::system(mp3.c_str()), 0) << mp3;
        write_file(folder / "lib/Live/Live.cue",
                   "PERFORMER \"Gamma\"\nTITLE \"Live Album\"\nREM DATE 2010\nFILE \"Live.flac\" WAVE\n"
                   "  TRACK 01 AUDIO\n    TITLE \"Opening\"\n    INDEX 01 00:00:00\n"
                   "  TRACK 02 AUDIO\n    TITLE \"Middle\"\n    INDEX 01 00:02:00\n"
                   "  TRACK 03 AUDIO\n    TITLE \"Encore\"\n    INDEX 01 00:04:00\n");
        write_file(folder / "lib/Live/Other.cue",
                   "FILE \"Live.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
        fs::create_directories(folder / "lib/extras");
        for (const char* name : {"a.aac", "b.AAC", "c.aac", "d.mka", "e.webm", "notes.txt", "cover.jpg", "broken.flac",
                                 "broken.mp3"}) {
            write_file(folder / "lib/extras" / name, "not read");
        }
        fs::create_directories(folder / "empty");
        fs::create_directories(folder / "lists-only");
        write_file(folder / "lists-only/x.m3u8", "#EXTM3U\n../lib/Bach/Air.flac\n");
        write_file(folder / "empty.m3u8", "#EXTM3U\n");
    }

    // The lines of a Plain Text export, without the spaces that align them.
    static std::vector<std::string> lines_of(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find("\r\n", at);
            std::string line = text.substr(at, end - at);
            line.erase(line.find_last_not_of(' ') + 1);
            lines.push_back(line);
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return lines;
    }
};

// The recipe gives each album together and in order, under its album artist or its artist:
// Spring's 2001 and 2001-05-14 stay together though Winter's date falls between them, the
// composer stands in for a missing artist, and accented names sort with their letters.
TEST_F(music_library, the_recipe_lists_each_album_together_in_order) {
    const run_result result =
        run({"export", "-f", "Plain Text", "-o", "-", "-d", "%album artist% | %album% | %discnumber%.%tracknumber% %title%",
             "--sort", "%album artist%", "--sort", "%date%", "--sort", "%album%", "--sort", "%discnumber%", "--sort",
             "%tracknumber%", "lib"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lines_of(result.out), (std::vector<std::string>{
                                        "Alpha | Spring | ?.1 Thaw",
                                        "Alpha | Spring | ?.2 Bloom",
                                        "Alpha | Winter | ?.1 Frost",
                                        "Bach | Suites | ?.3 Air",
                                        "Epsilon | Gig | ?.1 Gig",
                                        "Gamma | Live Album | ?.1 Opening",
                                        "Gamma | Live Album | ?.2 Middle",
                                        "Gamma | Live Album | ?.3 Encore",
                                        "\xC3\x93lafur & Co | R\xC3\xB3 | ?.1 R\xC3\xB3",
                                        "Various Artists | Hits | 1.2 Second",
                                        "Various Artists | Hits | 1.10 Tenth",
                                        "Various Artists | Hits | 2.1 Late",
                                        "Z\xC3\xA9 Carioca | Samba | ?.1 Samba",
                                    }));
    // The scan itself: folders in natural order, accents folded, the CUE sheet's tracks in place
    // of Live.flac (once, though Other.cue names it too), the files without a reader counted.
    const run_result scan = run({"export", "-f", "0", "-o", "-", "-d", "%_filename% %title% %_length%", "lib"});
    EXPECT_EQ(scan.status, 0) << scan.err;
    EXPECT_EQ(lines_of(scan.out), (std::vector<std::string>{
                                      "1 Thaw 0:01", "2 Bloom 0:01", "1 Frost 0:01", "Air Air 0:01",
                                      "1-02 Second 0:01", "1-10 Tenth 0:01", "2-01 Late 0:01", "Gig Gig 0:01",
                                      "Live Opening 0:02", "Live Middle 0:02", "Live Encore 0:02",
                                      "R\xC3\xB3 R\xC3\xB3 0:01", "Samba Samba 0:01",
                                  }));
    EXPECT_NE(scan.err.find("lib/Live/Other.cue: CUE sheet not used: \"Live.flac\" is listed from lib/Live/Live.cue"),
              std::string::npos) << scan.err;
    EXPECT_NE(scan.err.find("skipped 5 files: .aac 3, .mka 1, .webm 1 (no reader for them; --verbose names each)"),
              std::string::npos) << scan.err;
    EXPECT_EQ(scan.err.find("notes.txt"), std::string::npos) << scan.err;
    EXPECT_NE(scan.err.find("lib/extras/broken.mp3: skipped: "), std::string::npos) << scan.err;
    EXPECT_NE(scan.err.find("skipped 2 audio files found in folders that could not be read (each is named above)"),
              std::string::npos) << scan.err;
}

TEST_F(music_library, no_cue_keeps_the_file_and_verbose_names_each_skipped_file) {
    const run_result result = run({"export", "-f", "0", "-o", "-", "-d", "%title%", "--no-cue", "--verbose", "lib/Live",
                                   "lib/extras", "lib/Bach"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lines_of(result.out), (std::vector<std::string>{"Whole", "Air"}));
    for (const char* each : {"lib/extras/a.aac: skipped: no reader for .aac files",
                             "lib/extras/b.AAC: skipped: no reader for .aac files",
                             "lib/extras/d.mka: skipped: no reader for .mka files",
                             "lib/extras: the folder gave no entry", "skipped 5 files: .aac 3, .mka 1, .webm 1 (no reader for them)\n"}) {
        EXPECT_NE(result.err.find(each), std::string::npos) << each << "\n" << result.err;
    }
    EXPECT_EQ(result.err.find("Other.cue"), std::string::npos) << result.err;
}

// Unknown fields are named once, with the nearest known name; %albumartist% and %year% are
// known; a field some entry has is no slip.
TEST_F(music_library, unknown_fields_are_named_once_with_the_nearest_name) {
    const run_result result =
        run({"export", "-f", "0", "-o", "-", "-d", "%artst% %albumartist% %year% %composer% %zzzzzz%", "--sort",
             "%artst%", "lib/Alpha/Winter", "lib/Bach"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lines_of(result.out), (std::vector<std::string>{"? Alpha 2001 ? ?", "? Bach 1720 Bach ?"}));
    const std::string slip = "vantory: %artst%: no such field; did you mean %artist%?\n";
    EXPECT_NE(result.err.find(slip), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(slip), result.err.rfind(slip)) << result.err;
    EXPECT_NE(result.err.find("vantory: %zzzzzz%: no such field (vantory help fields lists them)"), std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("%composer%"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("%year%"), std::string::npos) << result.err;
}

// Inputs that give no entry: a warning each; nothing at all fails with exit 1 and writes
// nothing, but an empty playlist alone exports as empty.
TEST_F(music_library, inputs_that_give_no_entry) {
    const struct {
        std::vector<std::string> inputs;
        int status;
        std::vector<std::string> said;
    } rows[] = {
        {{"empty"}, 1, {"empty: the folder gave no entry", "nothing was written: the inputs gave no entry"}},
        {{"lists-only"}, 1, {"lists-only: the folder gave no entry", "nothing was written: the inputs gave no entry"}},
        {{"lib/extras"}, 1, {"skipped 5 files", "nothing was written: the inputs gave no entry"}},
        {{"empty.m3u8", "empty"}, 1, {"empty.m3u8: the playlist gave no entry", "empty: the folder gave no entry"}},
        {{"empty.m3u8"}, 0, {}},
        {{"empty", "lib/Bach"}, 0, {"empty: the folder gave no entry"}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments = {"export", "-f", "0", "-o", "out.txt"};
        arguments.insert(arguments.end(), row.inputs.begin(), row.inputs.end());
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, row.status) << row.inputs.front() << "\n" << result.err;
        for (const std::string& said : row.said) {
            EXPECT_NE(result.err.find(said), std::string::npos) << said << "\n" << result.err;
        }
        if (row.said.empty()) {
            EXPECT_EQ(result.err, "");
        }
        EXPECT_EQ(fs::exists(folder / "out.txt"), row.status == 0) << row.inputs.front();
        fs::remove(folder / "out.txt");
    }
}

}  // namespace
}  // namespace vantory::testing
