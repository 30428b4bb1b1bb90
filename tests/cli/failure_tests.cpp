// What the command does when things fail around an export: signals mid-run, a file-size limit,
// too little memory, a target that is standard output. Whatever happens, an earlier file of
// the target's name keeps its bytes, no temporary file stays behind, and nothing that failed
// is reported as done.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "player/tags/audio_tags.h"
#include "tests/cli/command_fixture.h"

namespace {

using namespace vantory::testing;

// A playlist of `count` entries, none of them a file that exists.
std::string long_playlist(int count) {
    std::string text;
    for (int index = 0; index < count; ++index) text += "/music/track" + std::to_string(index) + ".flac\n";
    return text;
}

bool built_with_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

class vantory_failures : public vantory_command {
protected:
    vantory_failures() {
        write_file(folder / "list.m3u", long_playlist(20000));
        write_file(folder / "out.txt", "earlier export");
    }

    // Starts vantory in the test's folder; answers its process id.
    pid_t start(const std::vector<std::string>& arguments) const {
        const pid_t child = ::fork();
        if (child != 0) return child;
        std::vector<char*> argv{const_cast<char*>(VANTORY_COMMAND)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (::chdir(folder.c_str()) != 0 || !std::freopen("/dev/null", "r", stdin) ||
            !std::freopen("stdout.bin", "w", stdout) || !std::freopen("stderr.txt", "w", stderr)) {
            ::_exit(126);
        }
        ::execv(VANTORY_COMMAND, argv.data());
        ::_exit(127);
    }

    // Answers whether process `child` holds a file open in the test's folder that is not one
    // of its own redirections: the export's new file.
    bool has_export_open(pid_t child) const {
        std::error_code error;
        for (const auto& item : fs::directory_iterator("/proc/" + std::to_string(child) + "/fd", error)) {
            const std::string target = fs::read_symlink(item.path(), error).string();
            if (target.rfind(folder.string(), 0) == 0 && target.find("stdout.bin") == std::string::npos &&
                target.find("stderr.txt") == std::string::npos && target.find("list.m3u") == std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Expects the folder as the fixture made it, plus `others`.
    void expect_nothing_changed(const std::string& what, std::vector<std::string> others = {}) {
        EXPECT_EQ(read_file(folder / "out.txt"), "earlier export") << what;
        others.insert(others.end(), {"list.m3u", "out.txt"});
        std::sort(others.begin(), others.end());
        std::vector<std::string> left = files_left();
        left.erase(std::remove_if(left.begin(), left.end(),
                                  [](const std::string& name) { return name == "stdout.bin" || name == "stderr.txt"; }),
                   left.end());
        EXPECT_EQ(left, others) << what;
    }
};

TEST_F(vantory_failures, a_signal_mid_export_leaves_the_earlier_file_and_no_temporary_file) {
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGKILL}) {
        const std::string what = strsignal(signal_number);
        const pid_t child =
            start({"export", "-q", "--format", "0", "--display-format", "$repeat(x,3000)", "-o", "out.txt", "list.m3u"});
        ASSERT_GT(child, 0);
        bool caught_mid_export = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (has_export_open(child)) {
                caught_mid_export = true;
                break;
            }
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) break;  // too quick to catch
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(caught_mid_export) << what;
        ::kill(child, signal_number);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << what << ": exit status " << WEXITSTATUS(status) << "\n"
                                         << read_file(folder / "stderr.txt");
        EXPECT_EQ(WTERMSIG(status), signal_number) << what;
        expect_nothing_changed(what);
    }
}

TEST_F(vantory_failures, a_file_size_limit_makes_the_write_fail_and_say_so) {
    shell_limits = "ulimit -f 100;";
    const run_result result = run({"export", "-q", "--format", "html", "-o", "out.txt", "list.m3u"});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err, "vantory: cannot write \"" + (folder / "out.txt").string() + "\": File too large\n" +
                              "libvantory.so: Error writing to file: \"out.txt\"\n");
    expect_nothing_changed("ulimit -f");
}

TEST_F(vantory_failures, running_out_of_memory_while_collecting_lines_writes_nothing) {
    if (built_with_address_sanitizer()) GTEST_SKIP() << "the address sanitizer reserves more than the limit";
    // Each line is a megabyte: 300 of them cannot be had under 150 MB.
    write_file(folder / "list.m3u", long_playlist(300));
    const run_result result = run({"export", "-q", "--format", "0", "--display-format", "$repeat(x,1000000)", "-o",
                                   "out.txt", "list.m3u"},
                                  "ulimit -v 150000;");
    EXPECT_EQ(result.status, 1) << result.err;
    // What ran out is said first, as the reason of any other write failure is.
    EXPECT_EQ(result.err, "vantory: cannot write \"" + (folder / "out.txt").string() +
                              "\": Cannot allocate memory\nlibvantory.so: Error writing to file: \"out.txt\"\n");
    expect_nothing_changed("ulimit -v");
}

TEST_F(vantory_failures, running_out_of_memory_while_reading_names_the_input_and_the_entry) {
    if (built_with_address_sanitizer()) GTEST_SKIP() << "the address sanitizer reserves more than the limit";
    // 100 MB of playlist fit under 150 MB; its hundred thousand kilobyte titles besides do not.
    {
        std::ofstream wide(folder / "wide.m3u", std::ios::binary);
        const std::string title(1000, 'x');
        for (int index = 0; index < 100000; ++index) {
            wide << "#EXTINF:1,A - " << title << index << "\nhttp://host/" << index << "\n";
        }
    }
    const run_result result =
        run({"export", "-q", "--jobs", "1", "--format", "0", "-o", "out.txt", "wide.m3u"}, "ulimit -v 150000;");
    EXPECT_EQ(result.status, 1) << result.err;
    const std::string said = "vantory: out of memory while reading \"wide.m3u\" (entry ";
    EXPECT_EQ(result.err.substr(0, said.size()), said) << result.err;
    EXPECT_NE(result.err.find(")\nvantory: nothing was written: an input could not be read\n"), std::string::npos)
        << result.err;
    expect_nothing_changed("ulimit -v while reading", {"wide.m3u"});
}

TEST_F(vantory_failures, standard_output_named_through_proc_is_written_and_never_replaced) {
    write_file(folder / "list.m3u", "a.flac\nb.flac\n");
    fs::create_symlink("/proc/self/fd/1", folder / "standard-output");
    const run_result result = run({"export", "-q", "--format", "0", "-o", "standard-output", "list.m3u"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "a \r\nb \r\n");
    EXPECT_TRUE(fs::is_symlink(folder / "standard-output"));
    expect_nothing_changed("standard output", {"standard-output"});
}

TEST_F(vantory_failures, standard_output_appending_to_a_log_keeps_the_log) {
    write_file(folder / "list.m3u", "a.flac\nb.flac\n");
    write_file(folder / "log", "earlier lines\n");
    fs::create_symlink("/proc/self/fd/1", folder / "standard-output");
    const std::string command = "cd " + quoted(folder.string()) + " && " + quoted(VANTORY_COMMAND) +
                                " export -q --format 0 -o standard-output list.m3u < /dev/null >> log 2> stderr.txt";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << read_file(folder / "stderr.txt");
    EXPECT_EQ(read_file(folder / "log"), "earlier lines\na \r\nb \r\n");
    fs::remove(folder / "stderr.txt");
    expect_nothing_changed("standard output appending", {"log", "standard-output"});
}

TEST_F(vantory_failures, an_output_that_is_one_of_the_inputs_is_refused_before_anything_is_read) {
    fs::create_hard_link(folder / "list.m3u", folder / "hard-link.m3u");
    const std::string list = read_file(folder / "list.m3u");
    for (const char* output : {"list.m3u", "./list.m3u", "hard-link.m3u"}) {
        const run_result result = run({"export", "--format", "html", "-o", output, "out.txt", "list.m3u"});
        EXPECT_EQ(result.status, 2) << output << ": " << result.err;
        EXPECT_EQ(result.err, "vantory: the output \"" + std::string(output) +
                                  "\" is the input \"list.m3u\": nothing was read or written\n");
        EXPECT_EQ(read_file(folder / "list.m3u"), list) << output;
    }
    expect_nothing_changed("output among the inputs", {"hard-link.m3u"});
}

// A read-only file is refused as the output for a user who may not write it, in a folder that
// user may write to. Root passes every access check, so the command runs as nobody (uid 65534).
TEST_F(vantory_failures, a_read_only_output_is_refused_for_a_user_without_write_access) {
    if (::geteuid() != 0 || !fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs root and setpriv";
    fs::permissions(folder, fs::perms::all);
    fs::permissions(folder / "out.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const run_result result = run({"--reuid=65534", "--regid=65534", "--clear-groups", VANTORY_COMMAND, "export",
                                   "-q", "-o", "out.txt", "list.m3u"},
                                  "", "/usr/bin/setpriv");
    if (result.status == 126 || result.status == 127) GTEST_SKIP() << "uid 65534 cannot run the command here";
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("out.txt\": Permission denied"), std::string::npos) << result.err;
    expect_nothing_changed("read-only output");
    EXPECT_EQ(fs::status(folder / "out.txt").permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// A FLAC file cut short opens with the length of the whole; named alone it is an input that
// cannot be read, never an entry of length 0:00 written with exit status 0.
TEST_F(vantory_failures, an_audio_file_cut_short_is_an_input_that_cannot_be_read) {
    if (!vantory::player::audio_files_supported()) GTEST_SKIP() << "built without audio file support";
    const std::string made = "sox -n -r 8000 -c 1 '" + (folder / "cut.flac").string() + "' trim 0 61.25";
    if (std::system((made + " 2>/dev/null").c_str()) != 0) GTEST_SKIP() << "sox is missing or failed";
    fs::resize_file(folder / "cut.flac", 200);
    const run_result result = run({"export", "--format", "0", "-o", "out.txt", "cut.flac"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("vantory: cut.flac: corrupt audio file (cut short: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find("\nvantory: nothing was written: an input could not be read\n"), std::string::npos)
        << result.err;
    expect_nothing_changed("a cut FLAC file", {"cut.flac"});
}

// Root may write anywhere; user 65534 may not write in the test's folder (root's, 0755), nor
// replace root's out.txt. Either is found before any input is read: the missing input is never
// named, and nothing is left behind.
TEST_F(vantory_failures, an_output_that_cannot_be_written_is_refused_before_anything_is_read) {
    if (::geteuid() != 0 || std::system("command -v setpriv > /dev/null") != 0) {
        GTEST_SKIP() << "needs root and setpriv to run as user 65534";
    }
    fs::permissions(folder, fs::perms(0755));
    for (const char* output : {"new.html", "out.txt", "file:new%20page.html"}) {
        // The assignments before the command apply to setpriv, which runs the command as 65534.
        const run_result result = run({"export", "-f", "html", "-o", output, "list.m3u", "missing.m3u"},
                                      "setpriv --reuid=65534 --regid=65534 --clear-groups");
        EXPECT_EQ(result.status, 1) << output;
        EXPECT_EQ(result.err, "vantory: cannot create \"" + std::string(output) +
                                  "\": Permission denied; nothing was read or written\n");
        expect_nothing_changed(output);
    }
}

// The stylesheet is written like any output: on a full disk (here a file-size limit that the
// page fits under and the stylesheet does not) there is no ambrel.css afterwards, or the earlier
// one as it was, and the run fails; the next run with room replaces the empty one it finds.
TEST_F(vantory_failures, a_stylesheet_that_cannot_be_written_fails_and_leaves_none) {
    // A copy of the command whose installed stylesheet is 200 KB.
    const fs::path command = folder / "tree" / "bin" / "vantory";
    fs::create_directories(command.parent_path());
    fs::create_directories(folder / "tree" / VANTORY_COMPONENTS_DIR);
    fs::create_directories(folder / "tree" / "share" / "vantory");
    fs::copy_file(VANTORY_COMMAND, command);
    fs::copy_file(VANTORY_MAIN_COMPONENT, folder / "tree" / VANTORY_COMPONENTS_DIR / "libvantory.so");
    std::string big;
    while (big.size() < 200000) big += "/* a long stylesheet */ td { padding: 1px; }\n";
    write_file(folder / "tree" / "share" / "vantory" / "ambrel.css", big);
    fs::create_directories(folder / "site");
    write_file(folder / "list.m3u", "a.flac\n");

    const struct {
        const char* before;  // ambrel.css before the run, or null for none
        const char* limit;
        int status;
        std::string after;
    } rows[] = {
        {nullptr, "ulimit -f 100;", 1, "<missing>"},
        {"", "ulimit -f 100;", 1, ""},
        {"", "", 0, big},
        {"/* a long", "", 0, big},  // cut short
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.before ? row.before : "none");
        fs::remove(folder / "site" / "ambrel.css");
        if (row.before) write_file(folder / "site" / "ambrel.css", row.before);
        shell_limits = row.limit;
        const run_result result = run({"export", "-q", "-o", "site/list.html", "list.m3u"}, "", command.string());
        EXPECT_EQ(result.status, row.status) << result.err;
        if (row.status != 0) {
            EXPECT_EQ(result.err, "vantory: cannot write \"" + (folder / "site" / "ambrel.css").string() +
                                      "\": File too large\nvantory: the page \"site/list.html\" was written, but the "
                                      "ambrel.css it links was not\n");
        }
        EXPECT_NE(read_file(folder / "site" / "list.html").find("href=\"ambrel.css\""), std::string::npos);
        EXPECT_EQ(read_file(folder / "site" / "ambrel.css"), row.after);
        std::vector<std::string> left;
        for (const auto& item : fs::directory_iterator(folder / "site")) left.push_back(item.path().filename().string());
        std::sort(left.begin(), left.end());
        const std::vector<std::string> expected =
            row.after == "<missing>" ? std::vector<std::string>{"list.html"} : std::vector<std::string>{"ambrel.css", "list.html"};
        EXPECT_EQ(left, expected);
    }
}

// A file that the export reads or names without it being an input itself: a folder's file, a
// nested playlist, an entry of one, under any name. It is refused as a named input is, with the
// way to it, and nothing is written.
TEST_F(vantory_failures, an_output_read_through_a_folder_or_a_nested_playlist_is_refused) {
    fs::create_directory(folder / "music");
    write_file(folder / "music" / "1.flac", "audio one");
    write_file(folder / "music" / "2.flac", "audio two");
    write_file(folder / "inner.m3u8", "music/1.flac\n");
    write_file(folder / "outer.m3u", "inner.m3u8\nmusic/2.flac\n");
    // Long enough to be read in parts, on threads of their own.
    write_file(folder / "long.m3u", long_playlist(30000) + "music/2.flac\n");
    fs::create_symlink("music/1.flac", folder / "link.flac");
    fs::create_hard_link(folder / "music" / "2.flac", folder / "hard.flac");
    // A folder whose CUE sheet lists the tracks of its audio file.
    fs::create_directory(folder / "album");
    write_file(folder / "album" / "album.flac", "audio of the album");
    write_file(folder / "album" / "album.cue",
               "FILE \"album.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 01:00:00\n");
    const std::string inner = (folder / "inner.m3u8").string();
    const struct {
        const char* output;
        std::vector<std::string> inputs;
        std::string way;
    } rows[] = {
        {"music/1.flac", {"music/"}, "music/ -> music/1.flac"},
        {"inner.m3u8", {"outer.m3u"}, "outer.m3u -> " + inner},
        {"music/2.flac", {"outer.m3u"}, "outer.m3u -> music/2.flac"},
        {"link.flac", {"outer.m3u"}, "outer.m3u -> " + inner + " -> music/1.flac"},
        {"hard.flac", {"long.m3u"}, "long.m3u -> music/2.flac"},
        {"hard.flac", {"music"}, "music -> music/2.flac"},
        {"album/album.cue", {"album/"}, "album/ -> album/album.cue"},
        {"album/album.flac", {"album/"}, "album/album.cue -> album.flac"},
    };
    for (const auto& row : rows) {
        const std::string what = std::string(row.output) + " from " + row.inputs.back();
        const std::string before = read_file(folder / row.output);
        std::vector<std::string> arguments{"export", "-q", "--jobs", "4", "--format", "html", "-o", row.output};
        arguments.insert(arguments.end(), row.inputs.begin(), row.inputs.end());
        const run_result result = run(arguments);
        EXPECT_EQ(result.status, 2) << what << ": " << result.err;
        EXPECT_EQ(result.err, "vantory: the output \"" + std::string(row.output) + "\" is read by this export, by way of " +
                                  row.way + ": nothing was written\n")
            << what;
        EXPECT_EQ(read_file(folder / row.output), before) << what;
    }
    // An earlier page that is no input is replaced as ever.
    write_file(folder / "page.html", "earlier page");
    const run_result other = run({"export", "-q", "--format", "html", "-o", "page.html", "outer.m3u", "long.m3u"});
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_NE(read_file(folder / "page.html"), "earlier page");
    expect_nothing_changed("output read through an input",
                           {"album", "ambrel.css", "hard.flac", "inner.m3u8", "link.flac", "long.m3u", "music",
                            "outer.m3u", "page.html"});
}

// The output on another file system than the folder: the folder's own files are taken as its
// listing names them, and a link among them to the output is still followed and refused.
TEST_F(vantory_failures, an_output_on_another_file_system_is_found_through_a_link_in_a_folder) {
    std::string other = "/dev/shm/vantory-output-XXXXXX";
    struct stat memory {}, here {};
    if (::stat("/dev/shm", &memory) != 0 || ::stat(folder.c_str(), &here) != 0 || memory.st_dev == here.st_dev ||
        ::mkdtemp(other.data()) == nullptr) {
        GTEST_SKIP() << "no other file system to write to";
    }
    const struct removed {
        std::string path;
        ~removed() { fs::remove_all(path); }
    } other_folder{other};
    fs::create_directory(folder / "music");
    write_file(folder / "music" / "1.flac", "audio one");
    write_file(fs::path(other) / "out.flac", "earlier output");
    write_file(fs::path(other) / "list.txt", "earlier list");
    fs::create_symlink(fs::path(other) / "out.flac", folder / "music" / "2.flac");

    const std::string out = other + "/out.flac";
    const run_result refused = run({"export", "-q", "--jobs", "4", "--format", "Plain Text", "-o", out, "music"});
    EXPECT_EQ(refused.status, 2) << refused.err;
    EXPECT_EQ(refused.err, "vantory: the output \"" + out + "\" is read by this export, by way of music -> music/2.flac: "
                           "nothing was written\n");
    EXPECT_EQ(read_file(fs::path(other) / "out.flac"), "earlier output");

    const std::string list = other + "/list.txt";
    const run_result listed = run({"export", "-q", "--no-tags", "--jobs", "4", "--format", "Plain Text", "-o", list, "music"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // A line for each file, titled by its name.
    const std::string written = read_file(fs::path(other) / "list.txt");
    EXPECT_EQ(written.substr(0, 1) + written.substr(written.find('\n') + 1, 1), "12") << written;
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2) << written;
}

#ifdef VANTORY_TEST_PLUGIN
TEST_F(vantory_failures, a_plugin_named_twice_is_loaded_once_with_a_warning) {
    fs::create_symlink(VANTORY_TEST_PLUGIN, folder / "plugin-link.so");
    const run_result listed =
        run({"formats", "--no-extras", "--plugin", VANTORY_TEST_PLUGIN, "--plugin", "plugin-link.so", "--plugin",
             VANTORY_TEST_PLUGIN});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "0\tPlain Text\t.txt\tOutputs your playlist to a text file\tlibvantory.so\n"
              "1\tHTML\t.html .htm .php .php3 .php4 .php5\tOutput akin to Corvale\tlibvantory.so\n"
              "2\tB\t.ab\t\tlibvantory_test_format_plugin.so\n");
    const std::string warning = "\" is the component \"" + std::string(VANTORY_TEST_PLUGIN) +
                                "\", loaded already: it is not loaded again\n";
    EXPECT_EQ(listed.err, "vantory: \"plugin-link.so" + warning + "vantory: \"" + VANTORY_TEST_PLUGIN + warning);
}

// A --plugin name without a slash is a file in the working folder, never one found on the
// library search path (the command's run path names the build's bin/, where this one is).
TEST_F(vantory_failures, a_plugin_name_without_a_slash_is_in_the_working_folder) {
    const std::string name = fs::path(VANTORY_TEST_PLUGIN).filename().string();
    const run_result missing = run({"formats", "--no-extras", "--plugin", name});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "vantory: cannot load the component \"" + name + "\": No such file or directory\n");
    fs::copy_file(VANTORY_TEST_PLUGIN, folder / name);
    const run_result found = run({"formats", "--no-extras", "--plugin", name});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_NE(found.out.find("2\tB\t.ab\t\t" + name + "\n"), std::string::npos) << found.out;
}

// A copy of the command beside a components folder that someone besides root and the user
// could change: nothing is loaded from it (a library's constructors run as soon as it is
// opened), and the user hears why. The same tree, owned by user 65534, is refused to root and
// used by that user.
TEST_F(vantory_failures, a_components_folder_others_could_change_is_not_loaded_from) {
    const fs::path tree = folder / "tree";
    const fs::path components = tree / VANTORY_COMPONENTS_DIR;
    fs::create_directories(tree / "bin");
    fs::create_directories(components);
    fs::copy_file(VANTORY_COMMAND, tree / "bin/vantory");
    fs::copy_file(VANTORY_MAIN_COMPONENT, components / "libvantory.so");
    fs::copy_file(VANTORY_TEST_PLUGIN, components / "liba-format.so");
    const std::string command = (tree / "bin/vantory").string();
    const std::string shown = (tree / "bin/..").string() + "/" + VANTORY_COMPONENTS_DIR;
    const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

    fs::permissions(components, fs::perms::all);
    const run_result open = run({"formats"}, "", command);
    EXPECT_EQ(open.status, 1);
    EXPECT_EQ(open.out, "");
    EXPECT_EQ(open.err, "vantory: nothing is loaded from the components folder \"" + shown + "\": \"" +
                            components.string() + "\" may be changed by anyone (mode 0777)\n");
    fs::permissions(components, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const run_result closed = run({"formats"}, "", command);
    EXPECT_EQ(closed.status, 0) << closed.err;
    EXPECT_NE(closed.out.find("\tliba-format.so\n"), std::string::npos) << closed.out;
    // A main component named by the environment gets the same check of the file.
    fs::copy_file(VANTORY_MAIN_COMPONENT, folder / "main-copy.so");
    fs::permissions(folder / "main-copy.so", fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write);
    const run_result named = run({"formats", "--no-extras"}, "VANTORY_COMPONENT=main-copy.so");
    EXPECT_EQ(named.status, 1);
    EXPECT_EQ(named.err, "vantory: cannot load the component \"main-copy.so\": \"" + (folder / "main-copy.so").string() +
                             "\" may be changed by anyone (mode 0602)\n");

    if (::geteuid() != 0) return;
    for (const fs::path& path : {components, components / "libvantory.so", components / "liba-format.so"}) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    const run_result to_root = run({"formats"}, "", command);
    EXPECT_EQ(to_root.status, 1);
    EXPECT_EQ(to_root.err, "vantory: nothing is loaded from the components folder \"" + shown + "\": \"" +
                               components.string() + "\" is owned by user 65534, not by root\n");
    const run_result to_owner = run({"formats"}, as_nobody, command);
    EXPECT_EQ(to_owner.status, 0) << to_owner.err;
    EXPECT_EQ(to_owner.out, closed.out);
    // A folder of yet another user is refused to that user too.
    ASSERT_EQ(::chown((components / "liba-format.so").c_str(), 0, 0), 0);
    ASSERT_EQ(::chown(components.c_str(), 1, 1), 0);
    const run_result other_folder = run({"formats"}, as_nobody, command);
    EXPECT_EQ(other_folder.status, 1);
    EXPECT_EQ(other_folder.err, "vantory: nothing is loaded from the components folder \"" + shown + "\": \"" +
                                    components.string() + "\" is owned by user 1, not by root or user 65534\n");
}
#endif

}  // namespace
