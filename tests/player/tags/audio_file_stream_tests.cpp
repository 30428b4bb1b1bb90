/*
 * Writes files to a temporary folder and puts audio_file_stream through opens, seeks and reads.
 * The first test runs TagLib's FileStream beside it on the same bytes and takes that stream's
 * answers as the expected ones, so no result is written out by hand. The second opens paths that
 * are not readable files and checks the refusal and the exact message left in the caller's string.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <tfilestream.h>

#include <string>

#include "player/tags/audio_file_stream.h"
#include "tests/support/reader_test_support.h"

namespace vantory::player {
namespace {

using testing::temp_folder;

// What TagLib's own stream reads of a file, ours reads too, from the head it keeps and past
// it: at the start, across the head's end, near and past the file's end, from every origin.
TEST(audio_file_stream, reads_what_taglibs_own_stream_reads) {
    const temp_folder folder;
    std::string bytes;
    // The index / 251 term keeps the pattern from repeating every 256 bytes: index 0 gives 0,
    // while index 256 gives 33536 + 1, whose low byte is 1. A read from a wrong offset therefore
    // shows up as different bytes.
    for (std::size_t index = 0; index < 200000; ++index) bytes += char((index * 131 + index / 251) & 0xFF);
    for (const std::size_t size : {std::size_t(0), std::size_t(10), std::size_t(65536), bytes.size()}) {
        const std::string path = folder.write("file " + std::to_string(size) + ".flac", bytes.substr(0, size));
        TagLib::FileStream theirs(path.c_str(), true);
        audio_file_stream ours;
        std::string problem;
        ASSERT_TRUE(ours.open(path, problem)) << problem;
        ASSERT_EQ(ours.length(), theirs.length());
        const struct {
            long offset;
            TagLib::IOStream::Position from;
            unsigned long length;
        } steps[] = {
            {0, TagLib::IOStream::Beginning, 4},       {0, TagLib::IOStream::Current, 100},
            {65530, TagLib::IOStream::Beginning, 12},  {-128, TagLib::IOStream::End, 128},
            {-3, TagLib::IOStream::End, 10},           {5, TagLib::IOStream::End, 10},
            {-20, TagLib::IOStream::Current, 70000},   {100, TagLib::IOStream::Beginning, 150000},
            {0, TagLib::IOStream::Beginning, 0},       {-1, TagLib::IOStream::Beginning, 4},
            {1000000, TagLib::IOStream::Beginning, 8}, {-10, TagLib::IOStream::Current, 8},
        };
        // Both streams carry their position from step to step, so the order matters: the second
        // step, 0 from Current, starts at 4 once the first has read four bytes.
        for (const auto& step : steps) {
            theirs.seek(step.offset, step.from);
            ours.seek(step.offset, step.from);
            // Compared before the read as well, so a wrong seek is told apart from a wrong read.
            ASSERT_EQ(ours.tell(), theirs.tell()) << size << " bytes, seek " << step.offset;
            ASSERT_TRUE(ours.readBlock(step.length) == theirs.readBlock(step.length))
                << size << " bytes, read " << step.length << " at " << step.offset;
            ASSERT_EQ(ours.tell(), theirs.tell()) << size << " bytes, after reading at " << step.offset;
        }
    }
}

// What cannot be read is said as before: the system's reason, or what it is instead of a file.
TEST(audio_file_stream, what_is_no_file_is_refused_with_its_reason) {
    const temp_folder folder;
    const std::string fifo = folder / "pipe.flac";
    // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {
        {folder / "missing.flac", "cannot open: No such file or directory"},
        {fifo, "not a regular file (a FIFO)"},
        {folder.make_folder("folder.flac"), "not a regular file (a folder)"},
        {"/dev/null", "not a regular file (a character device)"},
    };
    for (const auto& refused : cases) {
        audio_file_stream stream;
        std::string problem;
        EXPECT_FALSE(stream.open(refused.path, problem)) << refused.path;
        EXPECT_EQ(problem, refused.problem) << refused.path;
        // A refused open must not leave the stream looking open to its caller.
        EXPECT_FALSE(stream.isOpen()) << refused.path;
    }
}

}  // namespace
}  // namespace vantory::player
