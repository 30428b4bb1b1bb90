// Varints: sizes and round trips at every byte boundary.
#include <gtest/gtest.h>

#include <cstdint>

#include "player/playlist/varint.h"

namespace vantory::player {
namespace {

// Writes each number to a buffer, checks the written length against both the table and
// varint_size, then reads the bytes back to the same end.
TEST(varint, reads_back_what_it_wrote_in_the_bytes_it_said) {
    const struct {
        uint64_t number;
        std::size_t size;
    } cases[] = {{0, 1}, {1, 1}, {127, 1}, {128, 2}, {16383, 2}, {16384, 3}, {UINT32_MAX, 5}, {UINT64_MAX, 10}};
    for (const auto& row : cases) {
        char bytes[12] = {};
        const char* end = write_varint(bytes, row.number);
        EXPECT_EQ(std::size_t(end - bytes), row.size) << row.number;
        EXPECT_EQ(varint_size(row.number), row.size) << row.number;
        // read_varint moves this pointer, so a reader that stops early or late misses end.
        const char* at = bytes;
        EXPECT_EQ(read_varint(at), row.number);
        EXPECT_EQ(at, end) << row.number;
    }
}

}  // namespace
}  // namespace vantory::player
