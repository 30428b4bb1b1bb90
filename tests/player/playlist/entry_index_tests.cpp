#include "player/playlist/entry_index.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

namespace vantory::player {
namespace {

// Entries of the index's tests: the first byte says how many bytes the entry has.
struct first_byte_size {
    static std::size_t size(const char* bytes) { return std::size_t(static_cast<unsigned char>(*bytes)); }
};
using test_index = entry_index<first_byte_size>;

// Entries of 1 to 9 bytes, one after another in `storage`, or apart.
class entry_bytes {
public:
    explicit entry_bytes(std::size_t room) : storage_(room) {}
    // The next entry, of `size` bytes, right after the one before unless `apart`.
    const char* next(std::size_t size, bool apart = false) {
        if (apart) at_ += 3;
        char* bytes = storage_.data() + at_;
        bytes[0] = char(size);
        for (std::size_t byte = 1; byte < size; ++byte) bytes[byte] = char('a' + byte);
        at_ += size;
        return bytes;
    }
    // The next entries are made from `at` on, over what was there.
    void go_back_to(const char* at) { at_ = std::size_t(at - storage_.data()); }

private:
    std::vector<char> storage_;
    std::size_t at_ = 0;
};

void expect_entries(const test_index& index, const std::vector<const char*>& expected, const std::string& what) {
    ASSERT_EQ(index.size(), expected.size()) << what;
    // Forward, backward and by jumps: the entry found last on this thread is a start of steps.
    for (std::size_t entry = 0; entry < expected.size(); ++entry) EXPECT_EQ(index[entry], expected[entry]) << what << " " << entry;
    for (std::size_t entry = expected.size(); entry-- > 0;) EXPECT_EQ(index[entry], expected[entry]) << what << " " << entry;
    for (std::size_t entry = 0; entry < expected.size(); entry = (entry * 7 + 5) % (expected.size() + 1)) {
        EXPECT_EQ(index[entry], expected[entry]) << what << " " << entry;
        if (entry == 0) break;
    }
}

TEST(entry_index, entries_read_back_whatever_form_their_group_takes) {
    struct pattern {
        const char* what;
        bool (*apart)(std::size_t entry);
        bool (*none)(std::size_t entry);  // an entry of no bytes
    };
    const pattern patterns[] = {
        {"all in a row", [](std::size_t) { return false; }, [](std::size_t) { return false; }},
        {"every 7th apart", [](std::size_t entry) { return entry % 7 == 3; }, [](std::size_t) { return false; }},
        {"some of no bytes", [](std::size_t) { return false; }, [](std::size_t entry) { return entry % 45 == 40; }},
        {"groups begun with no bytes", [](std::size_t) { return false; },
         [](std::size_t entry) { return entry % test_index::group_size == 0 && entry % 64 == 0; }},
        {"each apart", [](std::size_t) { return true; }, [](std::size_t) { return false; }},
    };
    for (const pattern& case_ : patterns) {
        entry_bytes bytes(4096);
        test_index index;
        std::vector<const char*> expected;
        for (std::size_t entry = 0; entry < 300; ++entry) {
            const std::size_t size = 1 + entry % 9;
            const char* made = case_.none(entry) ? nullptr : bytes.next(size, case_.apart(entry));
            index.push_back(made, made ? size : 0);
            expected.push_back(made);
        }
        expect_entries(index, expected, case_.what);
    }
}

TEST(entry_index, changes_keep_every_other_entry_where_it_was) {
    entry_bytes bytes(4096);
    test_index index;
    std::vector<const char*> expected;
    const auto add = [&](std::size_t count, bool apart = false) {
        for (std::size_t entry = 0; entry < count; ++entry) {
            const std::size_t size = 2 + (expected.size() % 5);
            expected.push_back(bytes.next(size, apart && entry == 0));
            index.push_back(expected.back(), size);
        }
    };
    add(100);
    // Set in a full group, in the last one (then appended to), and at a group's first entry.
    for (const std::size_t changed : {std::size_t(40), std::size_t(99), std::size_t(64)}) {
        expected[changed] = bytes.next(4, true);
        index.set(changed, expected[changed]);
    }
    add(20);
    expect_entries(index, expected, "set");

    // Cut inside a group whose entries follow each other: what comes next may follow them.
    index.truncate(70);
    expected.resize(70);
    expect_entries(index, expected, "cut");
    add(10);
    add(10, true);
    expect_entries(index, expected, "cut and added to");
    index.truncate(64);
    expected.resize(64);
    add(3);
    expect_entries(index, expected, "cut at a group's end");

    test_index moved_into = std::move(index);
    expect_entries(moved_into, expected, "moved into");
    EXPECT_EQ(index.size(), 0u);  // NOLINT(bugprone-use-after-move): left empty, and usable
    expected.clear();
    add(5);
    expect_entries(index, expected, "moved from, then added to");
    index.clear();
    EXPECT_EQ(index.size(), 0u);
}

// The entry found last on a thread is a start only for the index that found it, as it was then:
// not for another index, nor for one made where an earlier one was.
TEST(entry_index, what_one_index_found_last_misleads_no_other) {
    entry_bytes first_bytes(1024);
    entry_bytes second_bytes(1024);
    alignas(test_index) unsigned char place[sizeof(test_index)];
    test_index* first = new (place) test_index;
    test_index second;
    std::vector<const char*> in_first;
    std::vector<const char*> in_second;
    for (std::size_t entry = 0; entry < 40; ++entry) {
        in_first.push_back(first_bytes.next(3));
        first->push_back(in_first.back(), 3);
        in_second.push_back(second_bytes.next(5));
        second.push_back(in_second.back(), 5);
    }
    for (std::size_t entry = 0; entry < 40; ++entry) {
        EXPECT_EQ((*first)[entry], in_first[entry]);
        EXPECT_EQ(second[entry], in_second[entry]);
    }
    EXPECT_EQ((*first)[10], in_first[10]);
    first->~test_index();
    first = new (place) test_index;  // where the first one was
    entry_bytes third_bytes(1024);
    std::vector<const char*> in_third;
    for (std::size_t entry = 0; entry < 40; ++entry) {
        in_third.push_back(third_bytes.next(7));
        first->push_back(in_third.back(), 7);
    }
    EXPECT_EQ((*first)[11], in_third[11]);
    // A cut changes what follows where: a start found before it is not used after it, even
    // when new entries of other sizes follow in the same bytes.
    EXPECT_EQ((*first)[38], in_third[38]);
    first->truncate(32);
    third_bytes.go_back_to(in_third[32]);
    in_third.resize(32);
    for (std::size_t entry = 32; entry < 40; ++entry) {
        in_third.push_back(third_bytes.next(2));
        first->push_back(in_third.back(), 2);
    }
    EXPECT_EQ((*first)[38], in_third[38]);
    expect_entries(*first, in_third, "cut after a find");
    first->~test_index();
}

}  // namespace
}  // namespace vantory::player
