// The save dialog's answer when memory runs out while it is given: the component takes a
// dialog that answers nothing for a cancel, so the command must know it failed, or the run
// would end with status 0 and nothing written. Allocations of this program fail on demand.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "cli/session.h"
#include "kit/string_buffer.h"
#include "utf8api/utf8api.h"

namespace {
// Allocations left before every one fails; negative: none fails.
std::atomic<long> allocations_left{-1};
}  // namespace

void* operator new(std::size_t size) {
    long left = allocations_left.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (left == 0) throw std::bad_alloc();
        if (allocations_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) break;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace vantory::cli {
namespace {

TEST(save_dialog, an_answer_lost_for_want_of_memory_is_a_failure_never_a_cancel) {
    const std::string output(300, 'x');  // long enough that each copy of it allocates
    bool failed_once = false;
    bool answered_once = false;
    for (long left = 0; left < 8; ++left) {
        session player;
        player.dialog().output = output;
        growable_string answer;
        allocations_left = left;
        const int32_t given = uGetOpenFileName(nullptr, "Text|*.txt", 0, nullptr, "Output", nullptr, &answer, 1);
        allocations_left = -1;
        const dialog_state& dialog = player.dialog();
        if (given != 0) {
            EXPECT_TRUE(dialog.answered) << left;
            EXPECT_FALSE(dialog.failed) << left;
            EXPECT_EQ(dialog.answer, output) << left;
            EXPECT_EQ(std::string(answer.get_text()), output) << left;
            answered_once = true;
        } else {
            EXPECT_TRUE(dialog.failed) << left << " allocations: a cancel in the command's eyes";
            EXPECT_FALSE(dialog.answered) << left;
            failed_once = true;
        }
    }
    EXPECT_TRUE(failed_once);
    EXPECT_TRUE(answered_once);
}

}  // namespace
}  // namespace vantory::cli
