/*
 * Draws a folder scan and then a tag-reading step into a temporary stream and compares the exact
 * bytes, once with drawing enabled and once without.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/progress_line.h"

namespace vantory::cli {
namespace {

std::string drawn(bool enabled) {
    std::FILE* stream = std::tmpfile();
    {
        progress_line progress(stream, enabled);
        progress.show({player::load_progress::stage::scanning_folders, 50, 0});
        progress.show({player::load_progress::stage::reading_tags, 50, 120});
    }  // finishing clears the line
    // The progress line has gone out of scope, so the position counts its clearing sequence too;
    // it is 0 when nothing was drawn.
    std::string text(size_t(std::ftell(stream)), '\0');
    std::rewind(stream);
    if (!text.empty()) {
        EXPECT_EQ(std::fread(text.data(), 1, text.size(), stream), text.size());
    }
    std::fclose(stream);
    return text;
}

TEST(progress_line, draws_on_a_terminal_and_clears_itself) {
    EXPECT_EQ(drawn(true),
              "\r\x1b[Kscanning folders: 50 audio files found"
              "\r\x1b[Kreading tags: 50 of 120 files"
              "\r\x1b[K");
}

TEST(progress_line, stays_quiet_otherwise) { EXPECT_EQ(drawn(false), ""); }

}  // namespace
}  // namespace vantory::cli
