/*
 * Checks, against a real folder on disk, how local_file_system creates, replaces and refuses
 * files, and how it turns paths and file URIs into canonical paths. The fixture's tests go through
 * write_file, which takes a file object through create_file, open, write and release. They then
 * judge the bytes on disk, the names left in the folder, and the two lists that the callbacks
 * fill, late_failures and reasons. The new content takes its place at release, so a failure can
 * still come after write has answered true. Disposing of the file before releasing it drops the
 * new content instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/string_buffer.h"
#include "player/services/local_file_system.h"
#include "tests/support/test_folder.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vantory::player {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder, a file system whose callbacks record into the two vectors, and
// a ledger that must be back at zero when the test ends.
class local_files : public ::testing::Test {
protected:
    local_files() {
        // The folder is named after the running test, so tests of different names don't share one.
        // Whatever an interrupted earlier run left there is removed first, since the tests compare
        // the whole listing of the folder.
        folder = testing::test_folder_path("vantory-lfs-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        files = new local_file_system(
            ledger, [this](const std::string& path) { late_failures.push_back(path); },
            [this](const std::string& line) { reasons.push_back(line); });
    }
    ~local_files() override {
        // The file system must be released before the ledger is read, as it would otherwise still
        // count as outstanding. The final check thus also catches a file object that a test forgot
        // to release.
        files->release_own();
        fs::remove_all(folder);
        EXPECT_EQ(ledger.outstanding(), 0);
    }

    // Opens `path` as the component does, writes `text`, releases; answers whether open worked.
    bool write_file(const std::string& path, const std::string& text, bool* write_ok = nullptr) {
        file_object* file = files->create_file(path.c_str());
        if (!file) return false;
        // When open fails the object still has to be disposed of and released here, or the ledger
        // check in the destructor would fail.
        if (!file->open(path.c_str(), 3)) {
            file->dispose();
            file->release();
            return false;
        }
        // The outcome of write goes out through write_ok and not through the return value: a file
        // that opened but could not be written still answers true.
        const bool ok = file->write(text.data(), int32_t(text.size()));
        if (write_ok) *write_ok = ok;
        // Released without a dispose, which is what keeps the written content. Buffered bytes may
        // reach the disk just now, so a failure at this point shows up in late_failures and not in
        // write_ok.
        file->release();
        return true;
    }

    // Reads in binary so that no line ending is translated. A file that can't be opened reads as
    // an empty string.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::vector<std::string> leftovers() const { return leftovers_in(folder); }
    static std::vector<std::string> leftovers_in(const fs::path& where) {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(where)) names.push_back(item.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to compare with a
        // fixed list. Folders and links inside count as well, but nothing below them does.
        std::sort(names.begin(), names.end());
        return names;
    }

    reference_ledger ledger;
    local_file_system* files = nullptr;
    fs::path folder;
    // Paths, as they were given to open, whose failure came at release, after write had answered
    // true.
    std::vector<std::string> late_failures;
    // One full line of text for each failure, whether it came at open, at write or at release.
    std::vector<std::string> reasons;
};

TEST_F(local_files, writes_a_new_file_and_replaces_an_old_one_whole) {
    const std::string target = (folder / "out.txt").string();
    ASSERT_TRUE(write_file(target, "first"));
    ASSERT_TRUE(write_file(target, "second, longer text"));
    EXPECT_EQ(read(target), "second, longer text");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"out.txt"});  // no temporary file left behind
    EXPECT_TRUE(late_failures.empty());
}

TEST_F(local_files, an_abandoned_file_leaves_the_old_one_as_it_was) {
    const std::string target = (folder / "out.txt").string();
    ASSERT_TRUE(write_file(target, "kept"));
    file_object* file = files->create_file(target.c_str());
    ASSERT_TRUE(file->open(target.c_str(), 3));
    file->write("half", 4);
    // Dispose before release abandons the file: the four bytes already accepted must neither reach
    // the target nor stay behind under a temporary name.
    file->dispose();
    file->release();
    EXPECT_EQ(read(target), "kept");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"out.txt"});
}

TEST_F(local_files, refuses_folders_and_missing_parents) {
    EXPECT_FALSE(write_file(folder.string(), "x"));
    EXPECT_FALSE(write_file((folder / "missing" / "out.txt").string(), "x"));
    // An empty listing also shows that the missing parent was not created on the way.
    EXPECT_TRUE(leftovers().empty());
}

#if defined(__linux__)
// A full disk, reached through a link of the test's own to the descriptor of /dev/full: were
// the device taken for a regular file, the rename would go into /proc, which refuses it,
// never over /dev/full itself.
class full_disk : public local_files {
protected:
    // The base class is constructed first, so the folder already exists when the link is made in
    // it. If the device can't be opened, device is negative, no link is made and the tests skip
    // themselves.
    full_disk() : device(::open("/dev/full", O_WRONLY | O_CLOEXEC)), link((folder / "full").string()) {
        if (device >= 0) fs::create_symlink("/proc/self/fd/" + std::to_string(device), link);
    }
    ~full_disk() override {
        if (device >= 0) ::close(device);
    }
    const int device;
    const std::string link;
};

TEST_F(full_disk, a_failure_at_the_final_flush_is_reported_once) {
    if (device < 0) GTEST_SKIP() << "no /dev/full";
    // Starts as the opposite of what is expected, so a write_ok that was never set would fail the
    // test.
    bool write_ok = false;
    ASSERT_TRUE(write_file(link, "small enough to stay in the buffer", &write_ok));
    EXPECT_TRUE(write_ok);
    // The path reported is the link as the caller gave it, not the descriptor or device it leads
    // to.
    EXPECT_EQ(late_failures, std::vector<std::string>{link});
    EXPECT_EQ(reasons, std::vector<std::string>{"cannot write \"" + link + "\": No space left on device"});
}

TEST_F(full_disk, a_failed_write_is_not_reported_again_at_release) {
    if (device < 0) GTEST_SKIP() << "no /dev/full";
    bool write_ok = true;
    // 1 << 20 is 1,048,576 bytes, too much to wait in the buffer, so the device's refusal comes
    // back from write itself. The caller knows of it by then, and release must add neither a late
    // failure nor a second reason.
    ASSERT_TRUE(write_file(link, std::string(1 << 20, 'x'), &write_ok));
    EXPECT_FALSE(write_ok);
    EXPECT_TRUE(late_failures.empty());
    EXPECT_EQ(reasons, std::vector<std::string>{"cannot write \"" + link + "\": No space left on device"});
}
#endif

TEST_F(local_files, a_failure_says_why_in_the_systems_words) {
    // A regular file, so that using it as a parent folder in a row below fails with "Not a
    // directory".
    write_file((folder / "taken").string(), "x");
#if !defined(_WIN32)
    fs::create_symlink("loop-b", folder / "loop-a");  // each names the other: never a file
    fs::create_symlink("loop-a", folder / "loop-b");
#endif
    const struct {
        std::string path;
        std::string reason;
    } rows[] = {
        {(folder / "missing" / "out.txt").string(), "No such file or directory"},
        {folder.string(), "Is a directory"},
#if !defined(_WIN32)
        {(folder / "taken" / "out.txt").string(), "Not a directory"},
        {(folder / std::string(256, 'n')).string(), "File name too long"},
        {(folder / "loop-a").string(), "Too many levels of symbolic links"},
        {(folder / "loop-a" / "out.txt").string(), "Too many levels of symbolic links"},
#endif
    };
    for (const auto& row : rows) {
        // Cleared for each row so that the comparison also proves there was exactly one line for
        // the failure.
        reasons.clear();
        EXPECT_FALSE(write_file(row.path, "x")) << row.path;
        EXPECT_EQ(reasons, std::vector<std::string>{"cannot create \"" + row.path + "\": " + row.reason});
    }
#if defined(_WIN32)
    EXPECT_EQ(leftovers(), std::vector<std::string>{"taken"});
#else
    // Neither link was replaced by a file, and no failed open left a temporary file behind.
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"loop-a", "loop-b", "taken"}));
#endif
    EXPECT_TRUE(late_failures.empty());
}

#if !defined(_WIN32)
TEST_F(local_files, a_name_of_the_longest_length_is_written_with_a_short_temporary_name) {
    // 250 letters and the 5 of ".html" make 255. A temporary name formed by adding anything to the
    // target's own name would be too long to create.
    const std::string name(255 - 5, 'n');  // with ".html", as long as a name may be
    const std::string target = (folder / (name + ".html")).string();
    ASSERT_TRUE(write_file(target, "first")) << (reasons.empty() ? "" : reasons[0]);
    ASSERT_TRUE(write_file(target, "second"));
    EXPECT_EQ(read(target), "second");
    EXPECT_EQ(leftovers(), std::vector<std::string>{name + ".html"});
    EXPECT_TRUE(reasons.empty());
}

TEST_F(local_files, a_replaced_file_keeps_its_mode_owner_and_group) {
    const fs::path target = folder / "out.txt";
    ASSERT_TRUE(write_file(target.string(), "first"));
    // Another owner and group where the test may give the file away (as root), else its own.
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    // Done before the chmod calls below, because changing the owner can clear the set-group-ID
    // bit, which the mode 02751 carries. Giving a file to its present owner and group is allowed
    // without being root.
    ASSERT_EQ(::chown(target.c_str(), owner, group), 0);
    for (const mode_t mode : {mode_t(0640), mode_t(0604), mode_t(02751)}) {
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        ASSERT_TRUE(write_file(target.string(), "replaced")) << std::oct << mode;
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        // The mask drops the file type bits and keeps the permissions with the set-ID and sticky
        // bits, so 02751 is compared whole.
        EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(info.st_uid, owner);
        EXPECT_EQ(info.st_gid, group);
        EXPECT_EQ(read(target), "replaced");
    }
    EXPECT_EQ(leftovers(), std::vector<std::string>{"out.txt"});
}

TEST_F(local_files, a_symbolic_link_is_written_through_and_stays_a_link) {
    fs::create_directories(folder / "real");
    fs::create_directories(folder / "links");
    const struct {
        const char* what;
        std::string link_text;  // what the link says
        bool target_exists;
    } rows[] = {
        {"absolute link", (folder / "real" / "page.html").string(), true},
        {"relative link", "../real/page.html", true},
        {"dangling link", "../real/new.html", false},
        {"link to a link", "chain.html", true},
    };
    // For the last row: page.html leads to chain.html, which leads on to ../real/page.html.
    // Relative link texts are resolved from the folder the link is in, not from the current one.
    fs::create_symlink("../real/page.html", folder / "links" / "chain.html");
    for (const auto& row : rows) {
        const fs::path link = folder / "links" / "page.html";
        const fs::path target = (folder / "links" / row.link_text).lexically_normal();
        // Removes the link itself, not what it points to. Nothing is there on the first pass,
        // which is no error.
        fs::remove(link);
        // The dangling row needs this file absent, and the row after it expects page.html alone in
        // that folder.
        fs::remove(folder / "real" / "new.html");
        // Puts "old" back through the plain path, so that a "new" found later can't come from the
        // row before.
        write_file((folder / "real" / "page.html").string(), "old");
        fs::create_symlink(row.link_text, link);

        ASSERT_TRUE(write_file(link.string(), "new")) << row.what;
        EXPECT_TRUE(fs::is_symlink(link)) << row.what;
        EXPECT_EQ(fs::read_symlink(link).string(), row.link_text) << row.what;
        EXPECT_EQ(read(link), "new") << row.what;
        if (row.target_exists) EXPECT_EQ(read(folder / "real" / "page.html"), "new") << row.what;
        else EXPECT_EQ(read(folder / "real" / "new.html"), "new") << row.what;
        // The new file was made beside the final target: nothing left in either folder.
        EXPECT_EQ(leftovers_in(folder / "links"), (std::vector<std::string>{"chain.html", "page.html"})) << row.what;
        EXPECT_EQ(leftovers_in(folder / "real"), row.target_exists ? std::vector<std::string>{"page.html"}
                                                                   : (std::vector<std::string>{"new.html", "page.html"}))
            << row.what;
    }
    EXPECT_TRUE(reasons.empty());
}

TEST_F(local_files, a_target_that_is_no_regular_file_is_written_in_place_and_never_renamed_over) {
    // A pipe reached as standard output is, through /proc/self/fd; and a named pipe.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening for reading with O_NONBLOCK returns at once although no writer exists yet. With this
    // reader in place, a later open for writing has no need to wait for one, and the bytes stay in
    // the pipe after the writer has closed.
    const int fifo_reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fifo_reader, 0);
    const fs::path to_pipe = folder / "to-pipe";
    fs::create_symlink("/proc/self/fd/" + std::to_string(pipe_ends[1]), to_pipe);
    const struct {
        const char* what;
        fs::path path;
        int reader;
    } rows[] = {{"link to /proc/self/fd", to_pipe, pipe_ends[0]}, {"named pipe", fifo, fifo_reader}};
    for (const auto& row : rows) {
        ASSERT_TRUE(write_file(row.path.string(), "through")) << row.what << ": " << (reasons.empty() ? "" : reasons[0]);
        char bytes[16] = {};
        // "through" is 7 bytes, and the zeroed rest of the array ends the string. The first pipe
        // is read in blocking mode while its write end is still open here, so if nothing were
        // written the test would hang, not fail.
        EXPECT_EQ(::read(row.reader, bytes, sizeof bytes), 7) << row.what;
        EXPECT_EQ(std::string(bytes), "through") << row.what;
    }
    EXPECT_TRUE(fs::is_symlink(to_pipe));
    // symlink_status looks at the entry itself without following links, so this shows the pipe was
    // not replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"fifo", "to-pipe"}));
    EXPECT_TRUE(reasons.empty());
    for (const int descriptor : {pipe_ends[0], pipe_ends[1], fifo_reader}) ::close(descriptor);
}
#endif

TEST(local_paths, canonical_forms_and_claims) {
    reference_ledger ledger;
    auto* files = new local_file_system(ledger, nullptr);
    const std::string here = fs::current_path().lexically_normal().string();
    struct {
        const char* path;
        std::string canonical;  // empty: not canonicalized
        bool claimed;
    } const cases[] = {
#if defined(_WIN32)
        // "\" and "/" both separate, the canonical form uses "\", and a path without a drive
        // is on the current one.
        {"/music/./a/../b.txt", here.substr(0, 2) + "\\music\\b.txt", true},
        {"C:\\music\\.\\a\\..\\b.txt", "C:\\music\\b.txt", true},
        {"c:/music/b.txt", "c:\\music\\b.txt", true},
        {"\\\\server\\share\\x.txt", "\\\\server\\share\\x.txt", true},  // UNC paths stay as they are
        {"\\\\?\\C:\\music\\x.txt", "\\\\?\\C:\\music\\x.txt", true},
        {"rel/x.txt", here + "\\rel\\x.txt", true},
        {"file:///C:/music/a%20b.txt", "C:\\music\\a b.txt", true},
        {"file://localhost/C:/music/x.txt", "C:\\music\\x.txt", true},
        {"C:\\music\\a%20b.txt", "C:\\music\\a%20b.txt", true},  // plain paths are never decoded
#else
        {"/music/./a/../b.txt", "/music/b.txt", true},
        {"rel/x.txt", (fs::path(here) / "rel/x.txt").string(), true},
        {"file:///music/a%20b.txt", "/music/a b.txt", true},
        {"file://localhost/music/x.txt", "/music/x.txt", true},
        {"file:/music/x.txt", "/music/x.txt", true},
        {"/music/a%20b.txt", "/music/a%20b.txt", true},  // plain paths are never decoded
        {"notes:v2.html", (fs::path(here) / "notes:v2.html").string(), true},  // no known scheme
        {"C:j.txt", (fs::path(here) / "C:j.txt").string(), true},
        {"file:rel%20x.txt", (fs::path(here) / "rel x.txt").string(), true},
        {"FILE://LOCALHOST/music/x.txt", "/music/x.txt", true},
        {"file:///music/Song%20#1?.txt", "/music/Song #1?.txt", true},
#endif
        {"file:///music/a%00b.txt", "", true},
        {"file://elsewhere/x.txt", "", true},
        {"http://host/x.txt", "", false},
        {"HTTPS://host/x.txt", "", false},
        {"sftp://host/x.txt", "", false},
        {"rtsp://host/live", "", false},
        {"-", "", false},
    };
    for (const auto& row : cases) {
        // Holds a known text beforehand, because a path that can't be canonicalized must leave the
        // output as it was as well as answer zero.
        growable_string out("untouched");
        const int32_t answered = files->canonicalize(row.path, out);
        EXPECT_EQ(answered != 0, !row.canonical.empty()) << row.path;
        EXPECT_EQ(std::string(out.get_text()), row.canonical.empty() ? "untouched" : row.canonical) << row.path;
        EXPECT_EQ(files->claims_path(row.path) != 0, row.claimed) << row.path;
    }
    files->release_own();
}

}  // namespace
}  // namespace vantory::player
