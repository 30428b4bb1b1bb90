/*
 * Builds the text helpers on the virtual operations alone, so they work on any implementation of
 * `string_buffer`, and implements `growable_string`, the heap-backed one. Its writes that need
 * more room pass through `grow_to`, which either provides the room or counts a failure and leaves
 * the text as it was. The failure count and the planned-failure countdown are shared by the whole
 * process, `allocate_text_storage` included. The sign of `capacity_` tells an owned block from a
 * borrowed one, and so decides what may be freed or reallocated.
 */
#include "kit/string_buffer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "kit/allocation_fault_hook.h"
#include "kit/numbers.h"
#include "kit/utf8.h"

namespace vantory {

namespace {
// One below the int32_t maximum, so that the length plus its NUL still fits in an int32_t.
constexpr int32_t max_text_length = std::numeric_limits<int32_t>::max() - 1;

// Counted for the whole process: thread-local storage would tie the component to the dynamic
// loader's support for it, and the component's runs all happen on the host's one thread.
std::atomic<uint32_t> failed_allocations{0};
std::atomic<int64_t> allocations_until_failure{0};  // 0: none planned

// Answers true when this allocation is the one a test made fail.
bool made_to_fail() {
    // `fetch_sub` answers the value before the subtraction: with 3 planned, successive calls see
    // 3, 2 and 1, and the third fails. The counter then rests at 0, where the first test stops
    // further countdown.
    return allocations_until_failure.load(std::memory_order_relaxed) > 0 &&
           allocations_until_failure.fetch_sub(1, std::memory_order_relaxed) == 1;
}
}  // namespace

uint32_t allocation_failures() { return failed_allocations.load(std::memory_order_relaxed); }
void count_allocation_failure() { failed_allocations.fetch_add(1, std::memory_order_relaxed); }
// Replaces whatever plan was pending; a negative `n` cancels it just as 0 does.
void fail_nth_allocation(int64_t n) { allocations_until_failure.store(n > 0 ? n : 0, std::memory_order_relaxed); }

char* allocate_text_storage(std::size_t size) {
    // `malloc(0)` may answer null, which would be counted as a failure, so at least one byte is
    // requested.
    char* storage = made_to_fail() ? nullptr : static_cast<char*>(std::malloc(size > 0 ? size : 1));
    if (!storage) ++failed_allocations;
    return storage;
}

void free_text_storage(char* storage) { std::free(storage); }

int32_t bounded_length(const char* text, int32_t max_length) {
    if (text == nullptr || max_length == 0) return 0;
    if (max_length < 0) {
        const size_t length = std::strlen(text);
        return length > size_t(max_text_length) ? max_text_length : int32_t(length);
    }
    // The search stops after `max_length` bytes, so a text that long needs no NUL.
    const void* end = std::memchr(text, 0, size_t(max_length));
    return end ? int32_t(static_cast<const char*>(end) - text) : max_length;
}

// ---- helpers over the five operations ----

int32_t string_buffer::find_byte(char c, int32_t from) const {
    const int32_t length = get_length();
    if (from < 0) from = 0;
    if (from >= length) return -1;
    const char* text = get_text();
    // Searches by length rather than to a NUL, so bytes after an embedded NUL are found too.
    const void* hit = std::memchr(text + from, static_cast<unsigned char>(c), size_t(length - from));
    return hit ? int32_t(static_cast<const char*>(hit) - text) : -1;
}

int32_t string_buffer::find_last_byte(char c) const {
    const char* text = get_text();
    for (int32_t i = get_length(); i > 0; --i) {
        if (text[i - 1] == c) return i - 1;
    }
    return -1;
}

int32_t string_buffer::find_text(const char* needle, int32_t from) const {
    const int32_t length = get_length();
    if (from < 0) from = 0;
    const int32_t needle_length = bounded_length(needle, -1);
    // Subtracting avoids the overflow that `from + needle_length` could cause. With length 5 and
    // `from` 3, a 3-byte needle exceeds the 2 bytes left.
    if (from > length || needle_length > length - from) return -1;
    if (needle_length == 0) return from;
    const char* text = get_text();
    const char* at = text + from;
    // The last position where the whole needle still fits: length 10 and needle 3 give index 7. It
    // bounds the first-byte search, so `memcmp` stays inside the text.
    const char* last = text + (length - needle_length);
    while (at <= last) {
        const void* hit = std::memchr(at, static_cast<unsigned char>(needle[0]), size_t(last - at) + 1);
        if (!hit) return -1;
        at = static_cast<const char*>(hit);
        if (std::memcmp(at, needle, size_t(needle_length)) == 0) return int32_t(at - text);
        ++at;
    }
    return -1;
}

void string_buffer::remove_range(int32_t start, int32_t count) {
    const int32_t length = get_length();
    if (start < 0) start = 0;
    if (start >= length || count <= 0) return;
    if (count > length - start) count = length - start;
    // The tail must be copied before `truncate` and `append` overwrite it. Removing 2 bytes at 1
    // from "abcdef" saves "def", cuts to "a" and ends with "adef".
    growable_string tail(get_text() + start + count, length - start - count);
    truncate(start);
    append(tail.get_text(), tail.get_length());
}

void string_buffer::insert_at(int32_t index, const char* text, int32_t length) {
    const int32_t own_length = get_length();
    if (index < 0) index = 0;
    if (index > own_length) index = own_length;
    growable_string inserted(text, length);  // a copy: `text` may point into this buffer
    growable_string tail(get_text() + index, own_length - index);
    truncate(index);
    append(inserted.get_text(), inserted.get_length());
    append(tail.get_text(), tail.get_length());
}

void string_buffer::append_decimal(int64_t value) {
    char digits[24];
    const int length = write_decimal(value, digits);
    append(digits, length);
}

void string_buffer::append_two_digits(double value) {
    char digits[32];
    const int length = write_two_significant_digits(value, digits);
    append(digits, length);
}

void string_buffer::append_utf8_char(uint32_t value) {
    // Six bytes hold the longest form and no NUL is written, so the length must be passed on.
    char bytes[6];
    const int length = encode_utf8(value, bytes);
    append(bytes, length);
}

// ---- growable_string ----

growable_string::growable_string(growable_string&& other) noexcept
    : text_(other.text_), length_(other.length_), capacity_(other.capacity_) {
    // Leaves the source empty and unborrowed, so its destructor frees only null.
    other.text_ = nullptr;
    other.length_ = other.capacity_ = 0;
}

growable_string& growable_string::operator=(growable_string&& other) noexcept {
    if (this != &other) {
        if (!storage_is_borrowed()) std::free(text_);
        text_ = other.text_;
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.text_ = nullptr;
        other.length_ = other.capacity_ = 0;
    }
    return *this;
}

growable_string growable_string::in_storage(char* storage, int32_t length) {
    growable_string text;
    text.text_ = storage;
    text.length_ = length;
    // The complement is negative even for length 0 (~0 is -1), so an empty borrowed text is still
    // recognised; 5 is stored as -6 and `capacity()` turns it back into 5. `storage` needs
    // `length` + 1 bytes for the NUL.
    text.capacity_ = ~length;
    text.text_[length] = '\0';
    return text;
}

growable_string::~growable_string() {
    if (!storage_is_borrowed()) std::free(text_);
}

const char* growable_string::get_text() const { return text_ ? text_ : ""; }

bool growable_string::grow_to(int64_t needed) {
    const int32_t room = capacity();
    if (needed <= room) return true;
    // A request over the limit fails first and does not use up a step of the planned-failure
    // countdown.
    if (needed > max_text_length || made_to_fail()) {
        ++failed_allocations;
        return false;
    }
    // Grow geometrically once text is being added to; a first fill is sized exactly.
    int64_t grown_capacity = room == 0 ? needed : int64_t(room) * 2;
    // Doubling may not suffice: from room 10, a need of 11 gives 20, but a need of 50 gives 50.
    if (grown_capacity < needed) grown_capacity = needed;
    if (grown_capacity > max_text_length) grown_capacity = max_text_length;
    char* grown;
    if (storage_is_borrowed()) {
        // Leave the borrowed storage as it is and move to a block of our own.
        grown = static_cast<char*>(std::malloc(size_t(grown_capacity) + 1));
        if (!grown) {
            ++failed_allocations;
            return false;
        }
        std::memcpy(grown, text_, size_t(length_) + 1);
    } else {
        const bool was_empty = text_ == nullptr;
        grown = static_cast<char*>(std::realloc(text_, size_t(grown_capacity) + 1));
        // A failed `realloc` leaves the old block valid, and `text_` still points to it.
        if (!grown) {
            ++failed_allocations;
            return false;
        }
        // A fresh block has undefined content; the NUL keeps `get_text` valid after a bare
        // `reserve`.
        if (was_empty) grown[0] = '\0';
    }
    text_ = grown;
    // A value of 0 or more marks the block as owned, so the destructor will free it from now on.
    capacity_ = int32_t(grown_capacity);
    return true;
}

bool growable_string::reserve(int32_t capacity) { return grow_to(capacity); }

bool growable_string::append_bytes(const char* bytes, int32_t length) {
    if (length <= 0) return true;
    // Appending a part of our own text: growing may move it, so keep its offset.
    const bool own_text = text_ && bytes >= text_ && bytes <= text_ + length_;
    const int32_t offset = own_text ? int32_t(bytes - text_) : 0;
    if (!grow_to(int64_t(length_) + length)) return false;
    if (own_text) bytes = text_ + offset;
    std::memmove(text_ + length_, bytes, size_t(length));
    length_ += length;
    text_[length_] = '\0';
    return true;
}

void growable_string::append(const char* text, int32_t max_length) {
    // A null `text` counts as length 0 and appends nothing.
    append_bytes(text, bounded_length(text, max_length));
}

void growable_string::set(const char* text, int32_t max_length) {
    const int32_t length = bounded_length(text, max_length);
    // This must come before any growth, which could move the block `text` points into. Setting
    // "abcdef" from its offset 2 with a maximum of 3 gives "cde".
    if (text_ && text >= text_ && text <= text_ + length_) {
        // Setting from a part of our own text: move it to the front.
        std::memmove(text_, text, size_t(length));
        length_ = length;
        text_[length_] = '\0';
        return;
    }
    if (length == 0 && !text_) return;  // still empty, nothing to allocate
    // On failure the old text stays whole. An empty or null `text` needs no room, so it just
    // clears the text and keeps the storage.
    if (!grow_to(length)) return;
    if (length > 0) std::memcpy(text_, text, size_t(length));
    length_ = length;
    text_[length_] = '\0';
}

void growable_string::truncate(int32_t length) {
    if (length < 0) length = 0;
    // Also covers a text without storage: its length is 0, so the NUL below is never written
    // through null.
    if (length >= length_) return;
    length_ = length;
    text_[length_] = '\0';
}

}  // namespace vantory
