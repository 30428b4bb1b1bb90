/*
 * Runs local_file_system against real files and checks what is on disk afterwards, which names
 * remain in the folder and which paths reach the late-failure callback. A file object goes through
 * create_file, open, write and release; calling dispose before release abandons the write and
 * leaves the old file in place. The write tests share a fixture with a fresh folder and a
 * reference ledger that must balance at the end. The last test writes nothing and checks how paths
 * and file: URLs are canonicalized and claimed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/string_buffer.h"
#include "player/local_file_system.h"

namespace vantory::player {
namespace {

namespace fs = std::filesystem;

class local_files : public ::testing::Test {
protected:
    local_files() {
        // The seed and test name can repeat in a later run, so whatever is left under that name is
        // removed before the folder is made.
        folder = fs::temp_directory_path() / ("vantory-lfs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The callback writes into this fixture, so the object has to be released while
        // late_failures and the ledger still exist; the destructor body does that before the
        // members go.
        files = new local_file_system(ledger, [this](const std::string& path) { late_failures.push_back(path); });
    }
    ~local_files() override {
        files->release_own();
        fs::remove_all(folder);
        // Fails for a test that kept a reference to a file object, since the fixture's own one has
        // just been given back.
        EXPECT_EQ(ledger.outstanding(), 0);
    }

    // Opens `path` as the component does, writes `text`, releases; answers whether open worked.
    bool write_file(const std::string& path, const std::string& text, bool* write_ok = nullptr) {
        file_object* file = files->create_file(path.c_str());
        if (!file) return false;
        if (!file->open(path.c_str(), 3)) {
            file->dispose();
            file->release();
            return false;
        }
        // The outcome of the write goes only to `write_ok`: a true return from this helper means
        // no more than that open worked.
        const bool ok = file->write(text.data(), int32_t(text.size()));
        if (write_ok) *write_ok = ok;
        file->release();
        return true;
    }

    // A file that cannot be opened reads as an empty string, so comparing with non-empty text also
    // catches a missing file.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Directory order is unspecified, so compare the result as a list only where at most one name
    // is expected.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
        return names;
    }

    reference_ledger ledger;
    local_file_system* files = nullptr;
    fs::path folder;
    std::vector<std::string> late_failures;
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
    // Without this call the release below would put "half" in place of "kept", as it does with the
    // text in write_file.
    file->dispose();
    file->release();
    EXPECT_EQ(read(target), "kept");
    EXPECT_EQ(leftovers(), std::vector<std::string>{"out.txt"});
}

TEST_F(local_files, refuses_folders_and_missing_parents) {
    EXPECT_FALSE(write_file(folder.string(), "x"));
    EXPECT_FALSE(write_file((folder / "missing" / "out.txt").string(), "x"));
    // Also shows that the missing parent folder was not created along the way.
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(local_files, a_failure_at_the_final_flush_is_reported_once) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    bool write_ok = false;
    // /dev/full refuses the data only when it is flushed, so write answers true and the error
    // first appears at release, where the callback is the one way left to tell it.
    ASSERT_TRUE(write_file("/dev/full", "small enough to stay in the buffer", &write_ok));
    EXPECT_TRUE(write_ok);
    EXPECT_EQ(late_failures, std::vector<std::string>{"/dev/full"});
}

TEST_F(local_files, a_failed_write_is_not_reported_again_at_release) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    bool write_ok = true;
    // One MiB does not fit in the buffer, so write itself answers false; the caller knows already
    // and release must stay silent.
    ASSERT_TRUE(write_file("/dev/full", std::string(1 << 20, 'x'), &write_ok));
    EXPECT_FALSE(write_ok);
    EXPECT_TRUE(late_failures.empty());
}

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
        // The preset text shows that a refused path leaves the output alone: for "-" canonicalize
        // answers 0 and `out` must still read "untouched".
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
