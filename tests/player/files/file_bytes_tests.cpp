#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "player/files/file_bytes.h"
#include "tests/support/test_folder.h"

namespace vantory::player {
namespace {

namespace fs = std::filesystem;

// A regular file is mapped, not read: when another program cuts it short while its bytes are
// being read, the process ends with a message naming it and exit status 1, not with a crash
// (and an export after it never runs).
TEST(file_bytes, a_mapped_file_cut_short_ends_the_run_with_a_message) {
    const fs::path folder = testing::test_folder_path("vantory-file-bytes");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "list.m3u").string();
    std::ofstream(path) << std::string(std::size_t(1) << 20, 'a');
    const auto read_after_cut = [&path] {
        file_bytes file;
        std::string problem;
        if (!file.load(path, problem)) ::_exit(7);
        if (::truncate(path.c_str(), 0) != 0) ::_exit(8);
        unsigned sum = 0;
        for (const char byte : file.bytes()) sum += static_cast<unsigned char>(byte);
        ::_exit(sum == 0 ? 9 : 10);
    };
    EXPECT_EXIT(read_after_cut(), ::testing::ExitedWithCode(1), "list.m3u: read error: the file was cut short");
    // Bytes that stay are read as they are, and a second file at once is mapped too.
    std::ofstream(path) << "a.flac\n";
    file_bytes first;
    file_bytes second;
    std::string problem;
    ASSERT_TRUE(first.load(path, problem)) << problem;
    ASSERT_TRUE(second.load(path, problem)) << problem;
    EXPECT_EQ(first.bytes(), "a.flac\n");
    EXPECT_EQ(second.bytes(), "a.flac\n");
    fs::remove_all(folder);
}

}  // namespace
}  // namespace vantory::player
