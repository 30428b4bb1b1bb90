// End-to-end runs of the built vantory command: one table of command lines with the exit
// status, standard error and output each must give, then the runs that need a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "player/tags/audio_tags.h"
#include "tests/support/reader_test_support.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives the text "<missing>", so a comparison can tell it from an
// empty file, which gives "". Binary mode keeps the bytes as they are, which matters for the \r\n
// that text exports end their lines with.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Makes the parent folders first, so a test can write "mine/ambrel.css" without preparing mine/.
// An existing file is replaced, not appended to.
void write_file(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Makes one shell word of any argument. Inside single quotes only the quote itself is special, so
// it closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& argument) {
    std::string out = "'";
    for (const char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Whether `err` holds a report of a sanitizer (address, leak, thread or undefined behaviour),
// which a sanitizer build of the command prints before it stops.
bool has_sanitizer_report(const std::string& err) {
    // The first text is part of the names the address, leak and thread sanitizers report under;
    // the undefined behaviour one writes "runtime error:" in its messages.
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

// `err` without the warnings that a file a playlist names does not exist.
std::string without_missing_files(const std::string& err) {
    std::string kept;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        const std::string missing = " not found; kept with the playlist's text";
        // The length is compared first: for a shorter line the unsigned subtraction would wrap
        // round to a huge position and compare would throw.
        if (line.size() < missing.size() || line.compare(line.size() - missing.size(), missing.size(), missing) != 0) {
            // Each kept line gets a line break, so a text whose last line had none comes back with
            // one; expected texts compared with this result must end in \n.
            kept += line + "\n";
        }
    }
    return kept;
}

// What one run of the command gave. A status of -1 means that the shell did not exit normally. A
// run on a terminal has both streams mixed in `out` and leaves `err` empty.
struct run_result {
    int status;
    std::string out;
    std::string err;
};

const std::string examples = VANTORY_EXAMPLES;
const std::string golden = std::string(VANTORY_TEST_DATA) + "/golden/";
// One line for each format: index, name, extensions, description and module, separated by tabs.
// The indexes run on from the main component into the extras, so a format added here shifts the
// numbers in the next list and in the `known` text of the command lines test.
const std::string main_formats =
    "0\tPlain Text\t.txt\tOutputs your playlist to a text file\tlibvantory.so\n"
    "1\tHTML\t.html .htm .php .php3 .php4 .php5\tOutput akin to Corvale\tlibvantory.so\n";
const std::string extras_formats =
    "2\tM3U8\t.m3u8 .m3u\tConverts your playlist to an M3U8 playlist (UTF-8, with lengths and titles)\tlibvantory-extras.so\n"
    "3\tPLS\t.pls\tConverts your playlist to a PLS playlist\tlibvantory-extras.so\n"
    "4\tXSPF\t.xspf\tConverts your playlist to an XSPF playlist (XML)\tlibvantory-extras.so\n"
    "5\tCSV\t.csv\tOutputs your playlist as a spreadsheet table (comma-separated values)\tlibvantory-extras.so\n"
    "6\tJSON\t.json\tOutputs your playlist as JSON data, one object per track\tlibvantory-extras.so\n"
    "7\tMarkdown Table\t.md\tOutputs your playlist as a Markdown table\tlibvantory-extras.so\n"
    "8\tHTML5 Page\t.html .htm\tOutputs your playlist as a modern web page to share\tlibvantory-extras.so\n"
    "9\tTSV\t.tsv .tab\tOutputs your playlist's columns as tab-separated values\tlibvantory-extras.so\n";
const std::string formats_listing = main_formats + extras_formats;
// The first line without its line break, which would otherwise become part of the argument. It
// uses `examples`, so it must stay below it: globals of one source file are initialized from top
// to bottom.
const std::string display_format = read_file(examples + "/display-format.txt").substr(0, read_file(examples + "/display-format.txt").find('\n'));

// What a row expects of a text: exactly `text`, or only that it contains it.
struct expected_text {
    // With `whole` left at true, a row's {""} demands that nothing at all was printed, which is
    // how most rows state that a run gives no warning.
    std::string text;
    bool whole = true;
};
expected_text containing(std::string part) { return {std::move(part), false}; }
// A golden file that cannot be opened is read as "<missing>", so the comparison fails instead of
// passing against an empty text.
expected_text golden_file(const std::string& name) { return {read_file(golden + name), true}; }

// A partial match prints the actual text on failure, because the macro by itself would show only
// two positions.
void expect_text(const std::string& actual, const expected_text& expected, const std::string& what) {
    if (expected.whole) {
        EXPECT_EQ(actual, expected.text) << what;
    } else {
        EXPECT_NE(actual.find(expected.text), std::string::npos) << what << ": " << actual;
    }
}

// Gives each test a folder of its own, named after the test, with a few small inputs in it, and
// runs the built command there through the shell. Tests name files relative to that folder, and
// the constructor and destructor both delete it, so nothing passes from one test to another.
class vantory_command : public ::testing::Test {
protected:
    vantory_command() {
        folder = vantory::testing::test_folder_path(
            "vantory-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed never reached the destructor, so its leftovers are removed before
        // the folder is made again.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The order is chosen for sorting: neither artist nor title is in order, "alpha" is lower
        // case, and 10 stands before 9. The three audio files do not exist, so reading this list
        // warns about each unless the run is quiet.
        write_file(folder / "list.m3u8", "#EXTINF:10,Beta - Track 10\nb10.flac\n#EXTINF:20,alpha - Track 2\na2.flac\n"
                                         "#EXTINF:30,Beta - Track 9\nb9.flac\n");
        write_file(folder / "warn.m3u8", "#EXTINF:10,A - B\nfile:///x%00y.flac\nkept.flac\n");
        // The document stops inside a location element, so it cannot be read as XML.
        write_file(folder / "broken.xspf", "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>a");
        // This file and the stylesheet below stand for a user's earlier work; tests compare their
        // contents afterwards to see that a run left them alone.
        write_file(folder / "out.html", "earlier export");
        write_file(folder / "mine/ambrel.css", "my own style");
        // Taken last, after all the files above are written, as the starting point for tests that
        // compare what a run added.
        fixture_files = files_left();
    }
    ~vantory_command() override { fs::remove_all(folder); }

    // Names at the top level only, folders included but not what is in them. They are sorted
    // because a directory iterator promises no order.
    std::vector<std::string> files_left() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs vantory in the test's folder with `arguments` and `input` on standard input, with
    // reference checking on; answers its exit status and what it printed.
    // `environment` is more assignments for the shell, `program` another copy of the command.
    run_result run(const std::vector<std::string>& arguments, const std::string& input = "",
                   const std::string& environment = "", const std::string& program = VANTORY_COMMAND) {
        // The input goes through a file, so it can hold any bytes without quoting. The file is
        // written even for an empty input, which gives the command an immediate end of file
        // instead of the test's own standard input.
        write_file(folder / "stdin.bin", input);
        // The change of folder makes relative arguments and outputs land in the test's folder.
        // `environment` goes in unquoted, so that the shell reads it as assignments or, as the
        // full disk test needs, a redirection; a caller must quote the values in it.
        std::string command = "cd " + shell_quoted(folder.string()) + " && VANTORY_CHECK_REFERENCES=1 " + environment +
                              " " + shell_quoted(program);
        for (const std::string& argument : arguments) command += " " + shell_quoted(argument);
        command += " < stdin.bin > stdout.bin 2> stderr.txt";
        const int raw = std::system(command.c_str());
        // The members of a braced list are evaluated from left to right, and both files are read
        // here, before the loop below removes them.
        run_result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(folder / "stdout.bin"),
                          read_file(folder / "stderr.txt")};
        // Without this, files_left() would count the helper files as something the command had
        // left behind.
        for (const char* name : {"stdin.bin", "stdout.bin", "stderr.txt"}) fs::remove(folder / name);
        return result;
    }

    // Runs vantory on a terminal of its own (script(1)), `typed` being what the user types, and
    // answers its status and the terminal's whole text.
    run_result run_on_terminal(const std::vector<std::string>& arguments, const std::string& typed = "") {
        write_file(folder / "typed.txt", typed);
        // HOME is the test's folder, so a typed ~/ leads there and not to the real home folder.
        // The line is built from quoted words and then quoted once more as a whole, because script
        // hands it to a second shell.
        std::string line = "HOME=" + shell_quoted(folder.string()) + " " + shell_quoted(VANTORY_COMMAND);
        for (const std::string& argument : arguments) line += " " + shell_quoted(argument);
        // The option e passes on the command's own exit status and q drops script's start and end
        // messages; the recording goes to /dev/null because the terminal's text is taken from
        // standard output. A terminal turns \n into \r\n, which expected texts that span lines
        // must allow for.
        const std::string command = "cd " + shell_quoted(folder.string()) + " && script -qec " + shell_quoted(line) +
                                    " /dev/null < typed.txt > terminal.txt 2>&1";
        const int raw = std::system(command.c_str());
        run_result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(folder / "terminal.txt"), ""};
        fs::remove(folder / "typed.txt");
        fs::remove(folder / "terminal.txt");
        return result;
    }

    // The test's working folder: the commands run in it, and it is deleted with the fixture.
    fs::path folder;
    // The sorted names present before a test's own body runs, for comparison with files_left().
    std::vector<std::string> fixture_files;
};

// Runs each row in the same folder, so a file written by one row is still there for the next. Most
// usage errors name a missing input on purpose: if the command read its inputs before checking its
// options, that input would be reported and the exact error text would no longer match.
TEST_F(vantory_command, command_lines) {
    const std::string playlist = examples + "/playlist.m3u8";
    // Natural order puts 9 before 10, and "alpha" comes before "Beta" because case does not count.
    // Plain Text pads to the longest line: two lines have 15 characters, "Beta - Track 9" has 14
    // and so gets one space before its \r\n.
    const std::string sorted = "alpha - Track 2\r\nBeta - Track 9 \r\nBeta - Track 10\r\n";
    const std::string no_output = "vantory: no output file: give one with -o PATH (\"-\" for standard output)\n";
    // The list that errors about an unknown format end with. It repeats the indexes, names and
    // first extensions of the formats listing and has to change together with it.
    const std::string known = "(known: 0 Plain Text (.txt), 1 HTML (.html), 2 M3U8 (.m3u8), 3 PLS (.pls), 4 XSPF (.xspf), "
                              "5 CSV (.csv), 6 JSON (.json), 7 Markdown Table (.md), 8 HTML5 Page (.html), 9 TSV (.tsv))";
    struct {
        std::vector<std::string> arguments;
        std::string input;  // on standard input
        int status;
        expected_text err;
        expected_text out;
        std::string written = {};  // a file the run writes, compared with `written_golden`
        // Left empty, the row asks only that the written file exists, not what it contains.
        std::string written_golden = {};
    } const rows[] = {
        // Listing and help.
        {{"formats"}, "", 0, {""}, {formats_listing}},
        {{"--version"}, "", 0, {""}, {"vantory 1.0.3\n"}},
        {{"help", "fields"}, "", 0, {""}, containing("\n  %_playlist_number%\n")},
        {{"help", "functions"}, "", 0, {""}, containing("e.g. $pad(%artist%,8,.)  gives  Alpha...")},
        {{"export", "--help"}, "", 0, {""}, containing("-d,--display-format SPEC")},
        // The format by its name, menu path, index, or the extension of -o.
        {{"export", "-o", "playlist.html", playlist}, "", 0, {""}, {""}, "playlist.html", "examples.html"},
        {{"export", "--format=Playlist/Output/Plain Text", "-o", "playlist.txt", "-d", display_format, playlist},
         "", 0, {""}, {""}, "playlist.txt", "examples.txt"},
        {{"export", "-f", "0", "-o", "-", playlist}, "", 0, {""}, golden_file("examples-display-format.txt")},
        {{"export", "-o", "list.TXT", "-d", "%title%", "list.m3u8"}, "", 0, {""}, {""}, "list.TXT", ""},
        // Sorting: natural order, case-insensitive, stable; --reverse.
        {{"export", "-f", "0", "-o", "-", "-d", "%artist% - %title%", "--sort", "%artist%", "--sort", "%title%", "list.m3u8"},
         "", 0, {""}, {sorted}},
        {{"export", "-f", "0", "-o", "-", "-d", "%title%", "--sort", "%artist%", "--reverse", "list.m3u8"}, "", 0, {""},
         {"Track 10\r\nTrack 9 \r\nTrack 2 \r\n"}},
        {{"export", "-f", "0", "-o", "-", "-d", "%title%", "--reverse", "list.m3u8"}, "", 0, {""},
         {"Track 9 \r\nTrack 2 \r\nTrack 10\r\n"}},
        // Standard input, resolved against the current folder.
        {{"export", "-f", "0", "-o", "-", "-d", "%title%$tab()%_directoryname%", "-"}, "#EXTINF:1,A - One\none.flac\n", 0,
         {""}, {"One " + folder.filename().string() + "\r\n"}},
        {{"export", "--input-format", "pls", "-f", "0", "-o", "-", "-d", "%title%", "-"},
         "[playlist]\nFile1=a.flac\nTitle1=A - From PLS\n", 0, {""}, {"From PLS\r\n"}},
        {{"export", "-f", "0", "-o", "-", "-", "-"}, "x.flac\n", 1,
         containing("vantory: (standard input): standard input can be read only once"), {""}},
        {{"export", "--input-format", "nope", "-o", "-", "-"}, "", 2, containing("unknown --input-format \"nope\" (known: M3U, PLS"),
         {""}},
        // Warnings, and --quiet silencing them but never errors.
        {{"export", "-f", "0", "-o", "-", "warn.m3u8"}, "", 0, containing("vantory: warn.m3u8:2: "), {"kept \r\n"}},
        {{"export", "-q", "-f", "0", "-o", "-", "warn.m3u8"}, "", 0, {""}, {"kept \r\n"}},
        {{"export", "-f", "html", "-o", "-", "-d", "%title%", "list.m3u8"}, "", 0,
         {"vantory: --display-format is not used: HTML formats entries with a title format of its own\n"}, containing("<html")},
        {{"export", "-q", "-f", "html", "-o", "-", "-d", "%title%", "list.m3u8"}, "", 0, {""}, containing("<html")},
        {{"export", "-q", "-o", "out.html", "missing.m3u"}, "", 1,
         {"vantory: missing.m3u: no such file or folder\nvantory: nothing was written: an input could not be read\n"}, {""}},
        // Usage errors read nothing (a missing input would be named) and write nothing.
        {{"export", "-o", "out.html", "-d", "%title% $foo(", "missing.m3u"}, "", 2,
         {"vantory: bad --display-format at character 9: missing ) for $foo\n  %title% $foo(\n          ^\n"}, {""}},
        {{"export", "-o", "out.html", "--sort", "%a%\t$if(", "missing.m3u"}, "", 2,
         {"vantory: bad --sort at character 5: missing ) for $if\n  %a%\\t$if(\n       ^\n"}, {""}},
        {{"export", "missing.m3u"}, "", 2, {no_output}, {""}},
        {{"export", "-o", "out.xyz", "missing.m3u"}, "", 2,
         {"vantory: no format writes files like \"out.xyz\": give one with -f NAME " + known + "\n"}, {""}},
        {{"export", "-o", "-", "missing.m3u"}, "", 2, {"vantory: -o - needs a format: give one with -f NAME " + known + "\n"},
         {""}},
        {{"export", "-f", "nope", "-o", "out.html", "missing.m3u"}, "", 2, {"vantory: unknown format \"nope\" " + known + "\n"},
         {""}},
        {{"export", "-f", "plian", "-o", "out.html", "missing.m3u"}, "", 2,
         {"vantory: unknown format \"plian\": did you mean Plain Text?\n"}, {""}},
        {{"export", "-f", "htm", "-o", "out.html", "missing.m3u"}, "", 2,
         {"vantory: \"htm\" begins the name of more than one format: did you mean HTML or HTML5 Page?\n"}, {""}},
        {{"export", "-f", "Markdown Tabel", "-o", "out.html", "missing.m3u"}, "", 2,
         {"vantory: unknown format \"Markdown Tabel\": did you mean Markdown Table?\n"}, {""}},
        {{"export", "-o", "mine", "missing.m3u"}, "", 2,
         {"vantory: -o \"mine\" is a folder: name a file in it, e.g. -o mine/playlist.html\n"}, {""}},
        {{"export", "-o", "new/", "missing.m3u"}, "", 2,
         {"vantory: -o \"new/\" is a folder: name a file in it, e.g. -o new/playlist.html\n"}, {""}},
        {{"export", "-o", "..", "missing.m3u"}, "", 2,
         {"vantory: -o \"..\" is a folder: name a file in it, e.g. -o ../playlist.html\n"}, {""}},
        // The output's folder is tried before anything is read.
        {{"export", "-o", "missing-folder/out.html", "missing.m3u"}, "", 1,
         {"vantory: cannot create \"missing-folder/out.html\": No such file or directory; nothing was read or written\n"},
         {""}},
        {{"export", "-o", "out.html/x.html", "missing.m3u"}, "", 1,
         {"vantory: cannot create \"out.html/x.html\": Not a directory; nothing was read or written\n"}, {""}},
        // A unique beginning of a name, in any case, names the format.
        {{"export", "-f", "plain", "-o", "-", "-d", "%title%", "list.m3u8"}, "", 0, {""},
         {"Track 10\r\nTrack 2 \r\nTrack 9 \r\n"}},
        {{"export", "-f", "HTML5", "-o", "-", "list.m3u8"}, "", 0, {""}, containing("<!DOCTYPE html>\n")},
        {{"export", "-f", "m3", "-o", "-", "list.m3u8"}, "", 0, {""}, containing("#EXTM3U\n#EXTINF:10,Beta - Track 10\n")},
        // .m3u is written as the M3U8 format writes, in UTF-8.
        {{"export", "-o", "list.m3u", "list.m3u8"}, "", 0, {""}, {""}, "list.m3u", ""},
        {{"export", "--what", "missing.m3u"}, "", 2,
         {"vantory: The following argument was not expected: --what (try: vantory export --help)\n"}, {""}},
        {{"play"}, "", 2, {"vantory: unknown command \"play\" (try: vantory --help)\n"}, {""}},
        // Failures.
        {{"export", "-o", "out.html", "list.m3u8", "broken.xspf"}, "", 1, containing("broken.xspf"), {""}},
        // The stylesheet is copied only where none is.
        {{"export", "--stylesheet", "-o", "mine/list.html", "list.m3u8"}, "", 0, {""}, {""}, "mine/ambrel.css", ""},
    };
    for (const auto& row : rows) {
        std::string shown;
        for (const std::string& argument : row.arguments) shown += " " + argument;
        const run_result result = run(row.arguments, row.input);
        // These are EXPECT checks, so a failing row does not stop the ones after it; the arguments
        // are printed with each failure because the table has no names for its rows.
        EXPECT_EQ(result.status, row.status) << shown << "\n" << result.err;
        // The playlists here name files that need not exist; the runs below check those warnings.
        expect_text(row.err.whole ? without_missing_files(result.err) : result.err, row.err, "standard error of" + shown);
        expect_text(result.out, row.out, "standard output of" + shown);
        EXPECT_FALSE(has_sanitizer_report(result.err)) << result.err;
        if (!row.written.empty()) {
            // A golden file that is named but cannot be opened gives "<missing>", which is not
            // empty, so the comparison still takes place and fails.
            const std::string expected = row.written_golden.empty() ? "" : read_file(golden + row.written_golden);
            if (!expected.empty()) {
                EXPECT_EQ(read_file(folder / row.written), expected) << shown;
            }
            EXPECT_TRUE(fs::exists(folder / row.written)) << shown;
        }
        // Checked after each row and not just after the failing ones: many rows give out.html as
        // the output of a run that must be refused, and the earlier export has to survive all of
        // them.
        EXPECT_EQ(read_file(folder / "out.html"), "earlier export") << shown;
        EXPECT_EQ(read_file(folder / "mine/ambrel.css"), "my own style") << shown;
    }
}

// The example a newcomer runs first: its tracks are real files, so every title, artist, album and
// length shown comes from their tags and audio (FLAC, Ogg Vorbis, Opus, MP3), and nothing warns.
TEST_F(vantory_command, the_example_library_shows_what_is_read_from_the_audio) {
    // Tested at run time, since the build option shows only in what the library answers; without
    // audio support no title or length could come from the files.
    if (!vantory::player::audio_files_supported()) GTEST_SKIP() << "built without audio file support";
    const std::string library = examples + "/library.m3u8";
    // The last row also shows that padding counts characters, not bytes: its first line has 29,
    // and "2|Café Crème|2023|Chanson|4" has 27 and gets two spaces although its accented letters
    // take two bytes each. The fifth entry has none of these fields, so each shows as a question
    // mark.
    const struct {
        std::vector<std::string> arguments;
        const char* written;
        expected_text expected;
    } rows[] = {
        // Beside golden/, which the Windows build (no audio files) must match too.
        {{"-o", "library.html"}, "library.html", {read_file(golden + "../golden-audio/library.html")}},
        {{"-o", "library.txt"}, "library.txt", {read_file(golden + "../golden-audio/library.txt")}},
        {{"-f", "html5", "-o", "library-html5.html"}, "library-html5.html",
         containing("<td dir=\"auto\" class=\"title\">أغنية الليل</td><td dir=\"auto\">فرقة القمر</td>"
                    "<td dir=\"auto\" class=\"album\">بحر</td><td dir=\"auto\" class=\"length\">0:03</td>")},
        {{"-f", "plain", "-o", "fields.txt", "-d", "%tracknumber%|%album%|%date%|%genre%|%_length_seconds%"}, "fields.txt",
         {"1|Signs & Wonders|2024|Rock|3\r\n2|Café Crème|2023|Chanson|4  \r\n3|夜の街|2022|Ambient|2         \r\n"
          "4|بحر|2021|World|3           \r\n?|?|?|?|?                    \r\n"}},
    };
    for (const auto& row : rows) {
        std::vector<std::string> arguments{"export"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        arguments.push_back(library);
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, 0) << row.written;
        // Even a warning fails the test, so the library's files and the tags in them must all stay
        // readable.
        EXPECT_EQ(result.err, "") << row.written;
        expect_text(read_file(folder / row.written), row.expected, row.written);
    }
    // The first row's HTML export put the stylesheet there without being asked to; it must be the
    // installed one byte for byte.
    EXPECT_EQ(read_file(folder / "ambrel.css"), read_file(examples + "/ambrel.css"));
}

// A folder of 600 tagged files, enough that threads make its entries (reading their tags as they
// go): the export on every thread is, tags, warnings and all, the export on one.
TEST_F(vantory_command, a_large_folder_exports_on_every_thread_what_it_exports_on_one) {
    if (!vantory::player::audio_files_supported()) GTEST_SKIP() << "built without audio file support";
    if (std::system("command -v sox > /dev/null") != 0) GTEST_SKIP() << "sox (package sox) makes the fixture";
    const fs::path model = folder / "model.flac";
    // sox makes one short silent file, and the 600 tracks are copies of its bytes with other tags
    // put in, which spares 600 runs of sox.
    ASSERT_EQ(std::system(("sox -n -r 8000 -c 1 " + shell_quoted(model.string()) + " trim 0 0.05").c_str()), 0);
    const std::string flac = read_file(model);
    fs::remove(model);
    for (int file = 0; file < 600; ++file) {
        // The artist repeats after seven files and the title is unique. File 599 gets artist 4,
        // since 599 is 7 times 85 plus 4, which is the line looked for below.
        std::string bytes = vantory::player::testing::with_tags(
            flac, {"ARTIST=Artist " + std::to_string(file % 7), "TITLE=Title " + std::to_string(file)});
        // This hits 42, 142 and so on up to 542, one file in each of the six folders, so warnings
        // arise in different parts of the scan.
        if (file % 100 == 42) bytes.resize(30);  // cut short: warned about and left out
        write_file(folder / "lib" / ("disc " + std::to_string(file / 100)) / ("track " + std::to_string(file) + ".flac"),
                   bytes);
    }
    const std::vector<std::string> command{"export", "-f", "plain", "-o", "-", "lib"};
    std::vector<std::string> on_one = command;
    // The option goes in right after "export", at position 1, and leaves the input as the last
    // argument.
    on_one.insert(on_one.begin() + 1, {"--jobs", "1"});
    const run_result one = run(on_one);
    // Files that cannot be read are no failure when they were found in a folder; the same kind of
    // file named on the command line ends with status 1.
    EXPECT_EQ(one.status, 0);
    EXPECT_NE(one.out.find("Artist 4 - Title 599"), std::string::npos) << one.out.substr(0, 200);
    // File 542 lies in "disc 5", since 542 / 100 is 5 in whole numbers. This makes sure that there
    // are warnings to compare at all.
    EXPECT_NE(one.err.find("lib/disc 5/track 542.flac"), std::string::npos) << one.err;
    // The empty text stands for a run without --jobs, where the command chooses the number of
    // threads itself.
    for (const char* jobs : {"", "4", "32"}) {
        std::vector<std::string> arguments = command;
        if (*jobs) arguments.insert(arguments.begin() + 1, {"--jobs", jobs});
        const run_result many = run(arguments);
        EXPECT_EQ(many.status, one.status) << jobs;
        EXPECT_EQ(many.out, one.out) << jobs;
        // Compared byte for byte, warnings too: their order must follow the files and not the
        // moment at which a thread finished.
        EXPECT_EQ(many.err, one.err) << jobs;
    }
}

TEST_F(vantory_command, a_missing_file_a_playlist_names_is_warned_about_unless_quiet) {
    const run_result warned = run({"export", "-f", "0", "-o", "-", "-d", "%title%", "list.m3u8"});
    EXPECT_EQ(warned.status, 0);
    EXPECT_EQ(warned.err, "vantory: list.m3u8:2: \"b10.flac\" not found; kept with the playlist's text\n"
                          "vantory: list.m3u8:4: \"a2.flac\" not found; kept with the playlist's text\n"
                          "vantory: list.m3u8:6: \"b9.flac\" not found; kept with the playlist's text\n");
    EXPECT_EQ(warned.out, "Track 10\r\nTrack 2 \r\nTrack 9 \r\n");
    const run_result quiet = run({"export", "-q", "-f", "0", "-o", "-", "-d", "%title%", "list.m3u8"});
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, warned.out);
}

// The main component, then the extras of the components folder; --no-extras or
// VANTORY_COMPONENTS_ONLY=main leave them out, VANTORY_COMPONENT only replaces the main one.
TEST_F(vantory_command, lists_the_formats_of_the_components) {
    // The environment is text for the shell, so the path in the last row is quoted here and not by
    // run().
    const struct {
        std::vector<std::string> arguments;
        std::string environment;
        std::string expected;
    } rows[] = {
        {{"formats"}, "", formats_listing},
        {{"formats", "--no-extras"}, "", main_formats},
        {{"formats"}, "VANTORY_COMPONENTS_ONLY=main", main_formats},
        {{"formats"}, "VANTORY_COMPONENT=" + shell_quoted(VANTORY_MAIN_COMPONENT), formats_listing},
    };
    for (const auto& row : rows) {
        const run_result listed = run(row.arguments, "", row.environment);
        EXPECT_EQ(listed.status, 0) << row.environment << listed.err;
        EXPECT_EQ(listed.out, row.expected) << row.environment;
        // The main component named again (it is in the components folder too) loads once, quietly.
        EXPECT_EQ(listed.err, "") << row.environment;
    }
    const run_result about = run({"about"});
    EXPECT_EQ(about.out,
              "Vantory 1.0.3\n  Output the current playlist in various formats.\n  module: libvantory.so\n"
              "Vantory Extras 1.0.3\n  Converts the current playlist to M3U8, PLS, XSPF, CSV, JSON and Markdown, "
              "and makes a modern HTML5 page of it.\n  module: libvantory-extras.so\n");
    // An unknown value is an error and not taken as if it were unset, so a slip in it cannot
    // silently load a different set of components.
    const run_result refused = run({"formats"}, "", "VANTORY_COMPONENTS_ONLY=extras");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vantory: VANTORY_COMPONENTS_ONLY is \"extras\"; the only value it takes is \"main\"\n");
}

#ifdef VANTORY_TEST_PLUGIN
TEST_F(vantory_command, a_plugin_adds_a_format_from_its_component) {
    // Without the extras the plug-in's format follows the two of the main component and gets index
    // 2. Its description is empty, which leaves two tabs side by side, and the last column is the
    // library's file name without its folder.
    const run_result listed = run({"formats", "--no-extras", "--plugin", VANTORY_TEST_PLUGIN});
    EXPECT_EQ(listed.status, 0) << listed.err;
    const std::string plugin_file = fs::path(VANTORY_TEST_PLUGIN).filename().string();
    EXPECT_EQ(listed.out, main_formats + "2\tB\t.ab\t\t" + plugin_file + "\n");
}

// The help ends with the formats of the components that load, as `vantory formats` lists them:
// the help has no list of its own that could miss one.
TEST_F(vantory_command, help_names_every_format_that_loads) {
    const run_result listed = run({"formats"});
    std::vector<std::string> named;  // "HTML (.html .htm ...)"
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        // Each position is one past a tab. In "1\tHTML\t.html .htm" the tabs are at 1 and 6, so
        // the name starts at 2 and the extensions at 7, and the name's length is 7 - 1 - 2 = 4.
        const std::size_t name = line.find('\t') + 1;
        const std::size_t extensions = line.find('\t', name) + 1;
        named.push_back(line.substr(name, extensions - 1 - name) + " (" +
                        line.substr(extensions, line.find('\t', extensions) - extensions) + ")");
    }
    // An empty or short listing would let the loop below pass without checking much, so the test
    // stops here first.
    ASSERT_GE(named.size(), 9u) << listed.out;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"help"}, {"export", "--help"}, {"help", "export"}}) {
        const run_result help = run(arguments);
        EXPECT_EQ(help.status, 0) << arguments.back();
        EXPECT_EQ(help.err, "") << arguments.back();
        std::string flat = help.out;
        // The help wraps its lines, and a break may fall inside a name or between two extensions;
        // with spaces in their place the whole text can be searched as one line.
        std::replace(flat.begin(), flat.end(), '\n', ' ');
        for (const std::string& format : named) EXPECT_NE(flat.find(format), std::string::npos) << format << " in\n" << help.out;
    }
    // A plug-in given on the same command line joins the list, as its last item before the full
    // stop. The help of another command, checked next, carries no such list.
    EXPECT_NE(run({"export", "--plugin", VANTORY_TEST_PLUGIN, "--help"}).out.find(", B (.ab)."), std::string::npos);
    EXPECT_EQ(run({"formats", "--help"}).out.find("Formats ("), std::string::npos);
}

// A copy of the command beside a components folder of its own: the main component first, then
// every other library of the folder in name order; other files and hidden ones are left alone.
TEST_F(vantory_command, loads_its_components_folder_in_name_order) {
    // The command finds its components relative to where it lies itself, so the copy is run from
    // bin/ in a tree with the same layout as the built one.
    const fs::path command = folder / "tree" / "bin" / "vantory";
    const fs::path components = folder / "tree" / VANTORY_COMPONENTS_DIR;
    fs::create_directories(command.parent_path());
    fs::create_directories(components);
    fs::copy_file(VANTORY_COMMAND, command);
    fs::copy_file(VANTORY_MAIN_COMPONENT, components / "libvantory.so");
    fs::copy_file(VANTORY_EXTRAS_COMPONENT, components / "libvantory-extras.so");
    // The new name begins with "liba", which sorts before "libvantory"; if the main component were
    // not put first regardless of name, this library would take index 0.
    fs::copy_file(VANTORY_TEST_PLUGIN, components / "liba-format.so");
    write_file(components / "README.txt", "not a component");
    // It has the right extension, so the leading dot is the reason to pass over it; loading it
    // would fail, as it is only text.
    write_file(components / ".hidden.so", "not loaded");
    const run_result listed = run({"formats", "--no-extras"}, "", "", command.string());
    EXPECT_EQ(listed.out, main_formats);
    const run_result all = run({"formats"}, "", "", command.string());
    EXPECT_EQ(all.status, 0) << all.err;
    // The plug-in's library comes before the extras' in name order.
    EXPECT_EQ(all.out.substr(0, main_formats.size()), main_formats);
    // A find result of 0 means that the rest begins with this text. The plug-in takes index 2 and
    // moves each format of the extras up by one: M3U8 from 2 to 3, and HTML5 Page from 8 to 9
    // below.
    EXPECT_EQ(all.out.substr(main_formats.size()).find("2\tB\t.ab\t\tliba-format.so\n3\tM3U8\t"), 0u) << all.out;
    EXPECT_NE(all.out.find("9\tHTML5 Page\t.html .htm\t"), std::string::npos) << all.out;
}
#endif

#ifdef VANTORY_MARKDOWN_PLUGIN
TEST_F(vantory_command, the_example_plugin_exports_markdown) {
    const run_result result =
        run({"export", "--plugin", VANTORY_MARKDOWN_PLUGIN, "-f", "markdown", "-o", "list.md", examples + "/playlist.m3u8"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(folder / "list.md"), read_file(golden + "examples.md"));
}
#endif

TEST_F(vantory_command, a_full_disk_is_reported_once) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The command gets /dev/full as its descriptor 3 and writes it through a link of the test's
    // own: a rename meant for a regular file would go into /proc, never over the device.
    fs::create_symlink("/proc/self/fd/3", folder / "full");
    // The last argument of run() is used for a redirection instead of an assignment: the shell
    // accepts one before the command's name and opens descriptor 3 for that command alone.
    const run_result result =
        run({"export", "-q", "--format", "html", "-o", "full", "list.m3u8"}, "", "3>/dev/full");
    EXPECT_EQ(result.status, 1);
    // The comparison is exact, so each message must come once. Quiet does not suppress them, since
    // they are errors, and a failed write must end with status 1.
    EXPECT_EQ(result.err,
              "vantory: cannot write \"" + (folder / "full").string() + "\": No space left on device\n"
              "vantory: Error writing to file: \"full\"\n");
}

// Only `file:` and the known network schemes make a URL; any other colon is part of a name.
TEST_F(vantory_command, output_names_with_a_colon_are_files) {
    // The input names a file that does not exist; the entry is kept, and Plain Text writes it as
    // "a".
    write_file(folder / "good.m3u", "a.flac\n");
    const struct {
        const char* output;
        int status;
        const char* written;  // the file made in the folder, or null
    } cases[] = {
        {"notes:v2.html", 0, "notes:v2.html"},
        {"C:rel.txt", 0, "C:rel.txt"},  // a drive letter only before `\` or `/`
        {"file:v3%20x.txt", 0, "v3 x.txt"},  // a relative file URL, decoded
        {"FILE:notes:v4.txt", 0, "notes:v4.txt"},
        {"HTTP://host/x.txt", 1, nullptr},  // no file system here writes to the web
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.output);
        const run_result result = run({"export", "--format", "0", "-o", row.output, "good.m3u"});
        EXPECT_EQ(result.status, row.status) << result.err;
        // The expected names are the fixture's files, the input and the one output. A name taken
        // for a URL by mistake, or a URL taken for a name, would leave a file under another name
        // and show here.
        std::vector<std::string> expected = fixture_files;
        expected.push_back("good.m3u");
        std::sort(expected.begin(), expected.end());
        if (row.written) {
            EXPECT_EQ(read_file(folder / row.written), "a \r\n");
            expected.push_back(row.written);
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(files_left(), expected);
        // Removed so that the next case starts from the same set of files.
        if (row.written) fs::remove(folder / row.written);
    }
}

// An .m3u is written in UTF-8, byte for byte what .m3u8 gets, and read back as UTF-8.
TEST_F(vantory_command, an_m3u_is_written_as_utf8_like_an_m3u8) {
    // The location is a web address, so no audio file has to exist and the artist and title come
    // from the #EXTINF line alone.
    write_file(folder / "accents.m3u8", "#EXTINF:61,Søren Ølby - Æther 東京\nhttp://radio.example/a\n");
    for (const char* output : {"out.m3u", "out.m3u8"}) {
        const run_result result = run({"export", "-o", output, "accents.m3u8"});
        EXPECT_EQ(result.status, 0) << result.err;
    }
    EXPECT_EQ(read_file(folder / "out.m3u"),
              "#EXTM3U\n#EXTINF:61,Søren Ølby - Æther 東京\n#EXTART:Søren Ølby\nhttp://radio.example/a\n");
    EXPECT_EQ(read_file(folder / "out.m3u"), read_file(folder / "out.m3u8"));
    // The file is read under its .m3u name, which by itself says nothing about the encoding; the
    // accented letters return intact only if it is taken as UTF-8.
    const run_result back = run({"export", "-f", "plain", "-o", "-", "-d", "%artist%|%title%", "out.m3u"});
    EXPECT_EQ(back.out, "Søren Ølby|Æther 東京\r\n");
}

TEST_F(vantory_command, xspf_locations_are_decoded_and_path_shows_them_as_written) {
    // The playlist lies in a folder below the one the command runs in. Of the three fields,
    // %_path% keeps the escapes as they stand in the playlist, while the file name and the folder
    // name are decoded: %20 becomes a space.
    fs::create_directories(folder / "lists");
    write_file(folder / "lists" / "list.xspf", "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>\n"
                                               "<track><location>../Mot%C3%B6rhead/Ace%20of%20Spades/02%20Love.ogg"
                                               "</location></track>\n</trackList></playlist>\n");
    const run_result result = run({"export", "--no-tags", "--format", "0", "-o", "-", "--display-format",
                                   "%_path%|%_filename_ext%|%_directoryname%", "lists/list.xspf"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "../Mot%C3%B6rhead/Ace%20of%20Spades/02%20Love.ogg|02 Love.ogg|Ace of Spades\r\n");
}

TEST_F(vantory_command, on_a_terminal_it_says_what_it_wrote) {
    // This first run has to come before the folder is made: the command does not create the
    // output's folder, so it must end with status 1, which is checked further down.
    const run_result wrote = run_on_terminal({"export", "--stylesheet", "-o", "site/list.html", "list.m3u8"});
    fs::create_directories(folder / "site");
    const run_result again = run_on_terminal({"export", "--stylesheet", "-o", "site/list.html", "list.m3u8"});
    EXPECT_EQ(again.status, 0) << again.out;
    // The size in bytes stands between this part and the next one looked for; it is left out so
    // that a change to the page does not break the test.
    EXPECT_NE(again.out.find("Wrote 3 entries to site/list.html (HTML, "), std::string::npos) << again.out;
    EXPECT_NE(again.out.find(" B); copied ambrel.css beside it"), std::string::npos) << again.out;
    EXPECT_EQ(read_file(folder / "site/ambrel.css"), read_file(examples + "/ambrel.css"));
    EXPECT_EQ(wrote.status, 1) << wrote.out;  // no folder site/ yet

    // The folder mine/ already holds a stylesheet that is neither empty nor a beginning of the
    // installed one, so it counts as the user's and stays.
    const run_result kept = run_on_terminal({"export", "-o", "mine/list.html", "list.m3u8"});
    EXPECT_NE(kept.out.find("; kept the ambrel.css already there"), std::string::npos) << kept.out;
    EXPECT_EQ(read_file(folder / "mine/ambrel.css"), "my own style");
    write_file(folder / "site/ambrel.css", "");
    const run_result replaced = run_on_terminal({"export", "-o", "site/list.html", "list.m3u8"});
    EXPECT_NE(replaced.out.find(" B); replaced the empty ambrel.css beside it"), std::string::npos) << replaced.out;
    // The first 10 bytes of the installed stylesheet, as an interrupted copy would leave them. The
    // message differs from that for an empty file, though both are replaced.
    write_file(folder / "site/ambrel.css", read_file(examples + "/ambrel.css").substr(0, 10));
    const run_result cut = run_on_terminal({"export", "-o", "site/list.html", "list.m3u8"});
    EXPECT_NE(cut.out.find(" B); replaced the ambrel.css beside it, which was cut short"), std::string::npos) << cut.out;
    EXPECT_EQ(read_file(folder / "site/ambrel.css"), read_file(examples + "/ambrel.css"));

    const run_result quiet = run_on_terminal({"export", "-q", "-o", "site/list.html", "list.m3u8"});
    EXPECT_EQ(quiet.status, 0);
    // Both streams of the terminal are in this text, so neither the closing line nor any trace of
    // progress may appear.
    EXPECT_EQ(quiet.out, "");
}

// A page that links ambrel.css gets the installed one beside it, unless one of its own is there.
// Only what an interrupted copy leaves (an empty file, or a proper beginning of the installed
// one) is replaced; a stylesheet the user edited, a link or a folder never is.
TEST_F(vantory_command, the_stylesheet_a_page_links_is_written_beside_it) {
    const std::string installed = read_file(examples + "/ambrel.css");
    // The rows cut this text after 20 bytes and in the middle, which needs some length. A
    // stylesheet that cannot be opened reads as the 9 characters of "<missing>" and stops the test
    // here as well.
    ASSERT_GT(installed.size(), 100u);
    // What lies at pages/ambrel.css when the export starts.
    enum class before { none, empty, cut, own_shorter, own_longer, link_to_empty, a_folder };
    const struct {
        before there;
        std::vector<std::string> options;
        // For the link this is the text of the file it leads to, which must stay empty.
        std::string after;  // ambrel.css afterwards; "<missing>" when there is none
    } rows[] = {
        {before::none, {}, installed},
        {before::none, {"--stylesheet"}, installed},
        {before::none, {"--no-stylesheet"}, "<missing>"},
        {before::none, {"-f", "html5"}, "<missing>"},  // a page that links none
        {before::none, {"-f", "plain"}, "<missing>"},
        {before::empty, {}, installed},
        {before::empty, {"--no-stylesheet"}, ""},
        {before::cut, {}, installed},
        {before::own_shorter, {}, installed.substr(0, 20) + "X"},
        {before::own_longer, {}, installed + "/* mine */\n"},
        {before::link_to_empty, {}, ""},
        {before::a_folder, {}, "<missing>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.there));
        SCOPED_TRACE(row.options.empty() ? "" : row.options.front());
        // Each row starts from an empty folder, since a stylesheet left by the row before would
        // change what the export finds.
        fs::remove_all(folder / "pages");
        fs::create_directories(folder / "pages");
        const fs::path stylesheet = folder / "pages/ambrel.css";
        switch (row.there) {
            case before::none: break;
            case before::empty: write_file(stylesheet, ""); break;
            case before::cut: write_file(stylesheet, installed.substr(0, installed.size() / 2)); break;
            // Shorter than the installed text, but with a byte of its own at the end, so it is not
            // a beginning of it. A test of the length alone would take it for an interrupted copy
            // and overwrite it.
            case before::own_shorter: write_file(stylesheet, installed.substr(0, 20) + "X"); break;
            // The whole installed text with an addition, as after a small edit; comparing only the
            // common part would wrongly call the two equal.
            case before::own_longer: write_file(stylesheet, installed + "/* mine */\n"); break;
            case before::link_to_empty:
                // An empty regular file is replaced, so an empty target shows that the link itself
                // is recognised: neither the link nor the file it leads to may be written.
                write_file(folder / "pages/empty.css", "");
                fs::create_symlink("empty.css", stylesheet);
                break;
            case before::a_folder: fs::create_directories(stylesheet); break;
        }
        std::vector<std::string> arguments{"export", "-o", "pages/list.html"};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        arguments.push_back("list.m3u8");
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        // A folder has no text to read, so a file that does not exist inside it is read instead,
        // which gives the "<missing>" its row expects.
        EXPECT_EQ(row.there == before::a_folder ? read_file(stylesheet / "x") : read_file(stylesheet), row.after);
        if (row.there == before::link_to_empty) {
            EXPECT_TRUE(fs::is_symlink(stylesheet));
        }
        for (const auto& item : fs::directory_iterator(folder / "pages")) {
            // No file with a temporary name may remain beside the page, whether the stylesheet was
            // written or left alone.
            EXPECT_EQ(item.path().filename().string().find(".vantory-"), std::string::npos) << item.path();
        }
    }
    // Asked for where it cannot be used, it says so.
    const struct {
        std::vector<std::string> arguments;
        std::string warning;
    } unused[] = {
        {{"-f", "html5", "-o", "pages/list.html"}, "--stylesheet is not used: the page links no ambrel.css"},
        {{"-f", "html", "-o", "-"}, "--stylesheet is not used: standard output has no folder to write it to"},
        {{"-o", "pages/list.txt"}, "--stylesheet is not used: Plain Text writes no HTML page"},
    };
    // Two of these write into pages/, which is there because the loop above leaves the folder of
    // its last row behind.
    for (const auto& row : unused) {
        std::vector<std::string> arguments{"export", "--stylesheet"};
        arguments.insert(arguments.end(), row.arguments.begin(), row.arguments.end());
        arguments.push_back("list.m3u8");
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("vantory: " + row.warning + "\n"), std::string::npos) << result.err;
    }
}

TEST_F(vantory_command, the_save_prompt) {
    // Type 2 of HTML is PHP: its first extension is appended; ~/ is the home folder.
    const run_result chosen = run_on_terminal({"export", "-f", "html", "list.m3u8"}, "2\n~/page\n");
    EXPECT_EQ(chosen.status, 0) << chosen.out;
    EXPECT_NE(chosen.out.find("  1) HTML File (*.html, *.htm)\r\n  2) PHP File (*.php, "), std::string::npos) << chosen.out;
    EXPECT_TRUE(fs::exists(folder / "page.php")) << chosen.out;

    // An existing file is replaced only on a yes; a no asks again, and an empty name cancels.
    const run_result refused = run_on_terminal({"export", "-f", "html", "list.m3u8"}, "\nout.html\nn\n\n");
    EXPECT_EQ(refused.status, 3) << refused.out;
    EXPECT_NE(refused.out.find("out.html exists; replace? [y/N]"), std::string::npos) << refused.out;
    EXPECT_EQ(read_file(folder / "out.html"), "earlier export");
    // The typed name has no extension. Type 1 adds .html before the command looks for an existing
    // file, otherwise the question would not come and the y would be left over.
    const run_result replaced = run_on_terminal({"export", "-f", "html", "list.m3u8"}, "1\nout\ny\n");
    EXPECT_EQ(replaced.status, 0) << replaced.out;
    EXPECT_NE(read_file(folder / "out.html"), "earlier export");

    // A name typed that is one of the inputs is refused, even after a yes to replacing it.
    const std::string playlist = read_file(folder / "list.m3u8");
    // Plain Text offers no choice of type, so the typed text begins with the name. The yes answers
    // the question about replacing and must not be enough to destroy an input.
    const run_result input = run_on_terminal({"export", "-f", "0", "list.m3u8"}, "list.m3u8\ny\n");
    EXPECT_EQ(input.status, 1) << input.out;
    EXPECT_NE(input.out.find("the output \"list.m3u8\" is the input \"list.m3u8\": nothing was written"),
              std::string::npos) << input.out;
    EXPECT_EQ(read_file(folder / "list.m3u8"), playlist);

    // So is a playlist that an input includes, and a file that one names.
    write_file(folder / "outer.m3u", "list.m3u8\n");
    write_file(folder / "named.txt", "kept");
    write_file(folder / "names.m3u", "named.txt\n");
    // Each row is the typed name, the input given, and the route the message must show. The first
    // route has a step, as outer.m3u includes list.m3u8, which is shown by its full path; in the
    // second the playlist names the file directly.
    for (const auto& [typed, inputs, way] :
         {std::tuple<std::string, std::string, std::string>{"list.m3u8", "outer.m3u", "outer.m3u -> " +
                                                                                      (folder / "list.m3u8").string()},
          {"named.txt", "names.m3u", "named.txt"}}) {
        const run_result nested = run_on_terminal({"export", "-f", "0", inputs}, typed + "\ny\n");
        EXPECT_EQ(nested.status, 1) << nested.out;
        EXPECT_NE(nested.out.find("the output \"" + typed + "\" is read by this export, by way of " + way +
                                  ": nothing was written"),
                  std::string::npos)
            << nested.out;
    }
    // The messages claim that nothing was written; the contents confirm it.
    EXPECT_EQ(read_file(folder / "list.m3u8"), playlist);
    EXPECT_EQ(read_file(folder / "named.txt"), "kept");
}

TEST_F(vantory_command, an_unreadable_audio_file_fails_and_an_empty_playlist_exports) {
    // Two kinds of bad audio: bytes that are no audio, and no bytes at all. As the file is the
    // input itself and not one found in a folder, the run fails and the earlier export stays.
    write_file(folder / "corrupt.flac", "not audio at all");
    write_file(folder / "empty.flac", "");
    write_file(folder / "empty.m3u8", "#EXTM3U\n");
    for (const char* audio : {"corrupt.flac", "empty.flac"}) {
        const run_result result = run({"export", "-f", "0", "-o", "out.html", audio});
        EXPECT_EQ(result.status, 1) << audio;
        EXPECT_NE(result.err.find(std::string(audio) + ": "), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("nothing was written"), std::string::npos) << result.err;
        EXPECT_EQ(read_file(folder / "out.html"), "earlier export");
    }
    // A playlist that was read well but has no entries is a valid input: the output is made, with
    // nothing in it. The check below can tell, because a file that was never made would read as
    // "<missing>".
    const run_result empty = run({"export", "-f", "0", "-o", "out.txt", "empty.m3u8"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(read_file(folder / "out.txt"), "");
}

TEST_F(vantory_command, a_playlist_from_a_fifo) {
    write_file(folder / "list.m3u", "#EXTINF:10,A - B\nhttp://host/a\n");
    // Opening a fifo for writing waits for a reader, so cat runs in the background; the
    // parentheses keep its & from ending the chain of && steps. What is read from a fifo is gone,
    // so the playlist has to be read in a single pass.
    const std::string command = "cd " + shell_quoted(folder.string()) +
                                " && mkfifo fifo.m3u && (cat list.m3u > fifo.m3u &) && " + shell_quoted(VANTORY_COMMAND) +
                                " export -f 0 -d '%artist%/%title%' -o from-fifo.txt fifo.m3u < /dev/null 2> fifo-err.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file(folder / "fifo-err.txt");
    EXPECT_EQ(read_file(folder / "from-fifo.txt"), "A/B\r\n");
}

}  // namespace
