/*
 * Checks that names are matched by the file they reach, not by spelling or content. A scratch
 * folder is filled first, then different spellings are compared with one list, and finally the
 * search for an input that is also the output is tried on the same files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/files/file_identity.h"
#include "tests/support/test_folder.h"

namespace vantory::player {
namespace {

namespace fs = std::filesystem;

TEST(file_identity, another_name_for_the_same_file_is_the_same_file) {
    const fs::path folder = testing::test_folder_path("vantory-identity");
    fs::remove_all(folder);
    // `sub` has to exist, because the system walks into it before `..` leads back out to the list.
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "list.m3u") << "a.flac\n";
    std::ofstream(folder / "other.m3u") << "a.flac\n";  // the same bytes, another file
    const std::string list = (folder / "list.m3u").string();
    struct row {
        std::string name;
        bool same;
    };
    std::vector<row> rows = {
        {list, true},
        {(folder / "sub" / ".." / "list.m3u").string(), true},
        {(folder / "other.m3u").string(), false},
        {(folder / "missing.m3u").string(), false},
        {"-", false},
        {"http://example.invalid/list.m3u", false},
    };
#if !defined(_WIN32)
    fs::create_symlink(folder / "list.m3u", folder / "link.m3u");
    fs::create_hard_link(folder / "list.m3u", folder / "hard.m3u");
    rows.insert(rows.end(), {{(folder / "link.m3u").string(), true},
                             {(folder / "hard.m3u").string(), true},
                             {"file://" + list, true}});
#endif
    for (const row& each : rows) EXPECT_EQ(same_file(list, each.name), each.same) << each.name;
    // Equal spelling is not enough: a name that reaches no file is not even the same file as
    // itself.
    EXPECT_FALSE(same_file(folder.string() + "/missing.m3u", folder.string() + "/missing.m3u"));

    const std::vector<std::string> inputs = {(folder / "other.m3u").string(), folder.string() + "/sub/../list.m3u"};
    // The match comes back as the input was spelled, with `/sub/../` still in it.
    EXPECT_EQ(input_named_as_output(list, inputs), inputs[1]);
    EXPECT_EQ(input_named_as_output((folder / "new.html").string(), inputs), std::nullopt);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vantory::player
