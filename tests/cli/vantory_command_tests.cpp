// End-to-end runs of the built vantory command on fixtures, comparing whole outputs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string quoted(const std::string& argument) {
    std::string out = "'";
    for (const char c : argument) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Whether `err` holds a report of a sanitizer (address, leak, thread or undefined behaviour),
// which a sanitizer build of the command prints before it stops.
bool has_sanitizer_report(const std::string& err) {
    return err.find("Sanitizer") != std::string::npos || err.find("runtime error:") != std::string::npos;
}

struct run_result {
    int status;
    std::string out;
    std::string err;
};

class vantory_command : public ::testing::Test {
protected:
    vantory_command() {
        folder = fs::temp_directory_path() /
                 ("vantory-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~vantory_command() override { fs::remove_all(folder); }

    // Runs vantory in the test's folder with `arguments`, standard input empty, and reference
    // checking on; answers its exit status and what it printed.
    // `environment` is more assignments for the shell, `program` another copy of the command.
    run_result run(const std::vector<std::string>& arguments, const std::string& environment = "",
                   const std::string& program = VANTORY_COMMAND) {
        std::string command = "cd " + quoted(folder.string()) + " && VANTORY_CHECK_REFERENCES=1 " + environment +
                              " " + quoted(program);
        for (const std::string& argument : arguments) command += " " + quoted(argument);
        command += " < /dev/null > stdout.bin 2> stderr.txt";
        const int raw = std::system(command.c_str());
        run_result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(folder / "stdout.bin"),
                          read_file(folder / "stderr.txt")};
        fs::remove(folder / "stdout.bin");
        fs::remove(folder / "stderr.txt");
        return result;
    }

    std::vector<std::string> files_left() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    const std::string examples = VANTORY_EXAMPLES;
    const std::string golden = std::string(VANTORY_TEST_DATA) + "/golden/";
};

const std::string main_formats =
    "Playlist/Output/Plain Text\tOutputs your playlist to a text file\n"
    "Playlist/Output/HTML\tOutput akin to Corvale\n";
const std::string extras_formats =
    "Playlist/Output/M3U8\tConverts your playlist to an M3U8 playlist (UTF-8, with lengths and titles)\n"
    "Playlist/Output/PLS\tConverts your playlist to a PLS playlist\n"
    "Playlist/Output/XSPF\tConverts your playlist to an XSPF playlist (XML)\n"
    "Playlist/Output/CSV\tOutputs your playlist as a spreadsheet table (comma-separated values)\n"
    "Playlist/Output/JSON\tOutputs your playlist as JSON data, one object per track\n"
    "Playlist/Output/Markdown Table\tOutputs your playlist as a Markdown table\n"
    "Playlist/Output/HTML5 Page\tOutputs your playlist as a modern web page to share\n";

// The main component, then the extras of the components folder; --no-extras or
// VANTORY_COMPONENTS_ONLY=main leave them out, VANTORY_COMPONENT only replaces the main one.
TEST_F(vantory_command, lists_the_output_commands) {
    const struct {
        std::vector<std::string> arguments;
        std::string environment;
        std::string expected;
    } rows[] = {
        {{"formats"}, "", main_formats + extras_formats},
        {{"formats", "--no-extras"}, "", main_formats},
        {{"formats"}, "VANTORY_COMPONENTS_ONLY=main", main_formats},
        {{"formats"}, "VANTORY_COMPONENT=" + quoted(VANTORY_MAIN_COMPONENT), main_formats + extras_formats},
    };
    for (const auto& row : rows) {
        const run_result listed = run(row.arguments, row.environment);
        EXPECT_EQ(listed.status, 0) << row.environment << listed.err;
        EXPECT_EQ(listed.out, row.expected) << row.environment;
    }
    const run_result about = run({"about"});
    EXPECT_EQ(about.out,
              "Vantory 1.0.3\n  Output the current playlist in various formats.\n  module: libvantory.so\n"
              "Vantory Extras 1.0.3\n  Converts the current playlist to M3U8, PLS, XSPF, CSV, JSON and Markdown, "
              "and makes a modern HTML5 page of it.\n  module: libvantory-extras.so\n");
    const run_result refused = run({"formats"}, "VANTORY_COMPONENTS_ONLY=extras");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vantory: VANTORY_COMPONENTS_ONLY is \"extras\"; the only value it takes is \"main\"\n");
}

#ifdef VANTORY_TEST_PLUGIN
TEST_F(vantory_command, a_plugin_adds_a_command) {
    const run_result listed = run({"formats", "--plugin", VANTORY_TEST_PLUGIN});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, main_formats + extras_formats + "Playlist/Output/A/B\t\n");
}

// A copy of the command beside a components folder of its own: the main component first, then
// every other library of the folder in name order; other files and hidden ones are left alone.
TEST_F(vantory_command, loads_its_components_folder_in_name_order) {
    const fs::path command = folder / "tree" / "bin" / "vantory";
    const fs::path components = folder / "tree" / VANTORY_COMPONENTS_DIR;
    fs::create_directories(command.parent_path());
    fs::create_directories(components);
    fs::copy_file(VANTORY_COMMAND, command);
    fs::copy_file(VANTORY_MAIN_COMPONENT, components / "libvantory.so");
    fs::copy_file(VANTORY_EXTRAS_COMPONENT, components / "libvantory-extras.so");
    fs::copy_file(VANTORY_TEST_PLUGIN, components / "liba-format.so");
    write_file(components / "README.txt", "not a component");
    write_file(components / ".hidden.so", "not loaded");
    const run_result listed = run({"formats"}, "", command.string());
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, main_formats + "Playlist/Output/A/B\t\n" + extras_formats);
}
#endif

#ifdef VANTORY_MARKDOWN_PLUGIN
TEST_F(vantory_command, the_example_plugin_exports_markdown) {
    const run_result result = run({"export", "--plugin", VANTORY_MARKDOWN_PLUGIN, "--format", "markdown", "-o",
                                   "list.md", examples + "/playlist.m3u8"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(folder / "list.md"), read_file(golden + "examples.md"));
}
#endif

TEST_F(vantory_command, exports_the_examples_exactly) {
    const run_result html = run({"export", "--format", "html", "-o", "playlist.html", examples + "/playlist.m3u8"});
    EXPECT_EQ(html.status, 0) << html.err;
    EXPECT_EQ(html.err, "");
    EXPECT_EQ(read_file(folder / "playlist.html"), read_file(golden + "examples.html"));

    const run_result text = run({"export", "--format", "Plain Text", "-o", "playlist.txt", "--display-format",
                                 read_file(examples + "/display-format.txt").substr(0, read_file(examples + "/display-format.txt").find('\n')),
                                 examples + "/playlist.m3u8"});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(read_file(folder / "playlist.txt"), read_file(golden + "examples.txt"));

    const run_result by_index = run({"export", "--format", "0", "-o", "-", examples + "/playlist.m3u8"});
    EXPECT_EQ(by_index.status, 0) << by_index.err;
    EXPECT_EQ(by_index.out, read_file(golden + "examples-display-format.txt"));
}

TEST_F(vantory_command, bad_input_is_named_and_nothing_is_written) {
    write_file(folder / "good.m3u", "a.flac\n");
    write_file(folder / "broken.xspf", "<playlist xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>a");
    write_file(folder / "no-section.pls", "File1=a.flac\n");
    write_file(folder / "out.html", "earlier export");
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;  // a part of what standard error says
    } const cases[] = {
        {{"export", "--format", "html", "-o", "out.html", "missing.m3u"}, 1, "missing.m3u"},
        {{"export", "--format", "html", "-o", "out.html", "good.m3u", "broken.xspf"}, 1, "broken.xspf"},
        {{"export", "--format", "html", "-o", "out.html", "no-section.pls"}, 1, "no-section.pls"},
        {{"export", "--format", "html", "-o", "out.html", "--display-format", "$if(", "good.m3u"}, 2, "character"},
        {{"export", "--format", "nope", "-o", "out.html", "good.m3u"}, 2, "unknown format \"nope\""},
        {{"export", "--format", "html", "--what", "good.m3u"}, 2, "unknown option --what"},
        {{"export", "--format", "html", "good.m3u"}, 3, "-o PATH"},
        {{"export", "--format", "html", "-o", "missing-folder/out.html", "good.m3u"}, 1,
         "Error writing to file: \"missing-folder/out.html\""},
    };
    for (const auto& row : cases) {
        const run_result result = run(row.arguments);
        EXPECT_EQ(result.status, row.status) << row.arguments.back() << ": " << result.err;
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
        EXPECT_FALSE(has_sanitizer_report(result.err)) << result.err;
        EXPECT_EQ(read_file(folder / "out.html"), "earlier export") << row.arguments.back();
        EXPECT_EQ(files_left(), (std::vector<std::string>{"broken.xspf", "good.m3u", "no-section.pls", "out.html"}));
    }
}

TEST_F(vantory_command, a_full_disk_is_reported_once) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    write_file(folder / "good.m3u", "a.flac\n");
    const run_result result = run({"export", "--format", "html", "-o", "/dev/full", "good.m3u"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vantory: Error writing to file: \"/dev/full\"\n");
}

// Only `file:` and the known network schemes make a URL; any other colon is part of a name.
TEST_F(vantory_command, output_names_with_a_colon_are_files) {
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
        std::vector<std::string> expected{"good.m3u"};
        if (row.written) {
            EXPECT_EQ(read_file(folder / row.written), "a \r\n");
            expected.push_back(row.written);
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(files_left(), expected);
        if (row.written) fs::remove(folder / row.written);
    }
}

TEST_F(vantory_command, xspf_locations_are_decoded_and_path_shows_them_as_written) {
    fs::create_directories(folder / "lists");
    write_file(folder / "lists" / "list.xspf", "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>\n"
                                               "<track><location>../Mot%C3%B6rhead/Ace%20of%20Spades/02%20Love.ogg"
                                               "</location></track>\n</trackList></playlist>\n");
    const run_result result = run({"export", "--no-tags", "--format", "0", "-o", "-", "--display-format",
                                   "%_path%|%_filename_ext%|%_directoryname%", "lists/list.xspf"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "../Mot%C3%B6rhead/Ace%20of%20Spades/02%20Love.ogg|02 Love.ogg|Ace of Spades\r\n");
}

TEST_F(vantory_command, skipped_entries_are_reported_and_the_rest_exported) {
    write_file(folder / "list.m3u8", "#EXTINF:10,A - B\nfile:///x%00y.flac\nkept.flac\n");
    const run_result result = run({"export", "--format", "0", "-o", "-", "list.m3u8"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.err.find("list.m3u8:2:"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "kept \r\n");  // the last tab becomes the alignment space
}

}  // namespace
