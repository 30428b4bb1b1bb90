#pragma once
// `string_buffer`: the text type that crosses between host and component. A NUL-terminated
// UTF-8 byte string with a byte length; positions and lengths are in bytes.
//
// The five virtual operations are the binary contract, slots 0 to 4 in this order (see
// kit/service.h: no base, so no `release`/`add_ref`/`query`; thiscall on 32-bit Windows). A
// maximum length of -1 means the whole text; a text ends at its first NUL byte.
#include <cstddef>
#include <cstdint>

namespace vantory {

class string_buffer {
public:
    // Answers the NUL-terminated text; never null.
    virtual const char* get_text() const = 0;
    // Appends `text`, at most `max_length` bytes of it (-1: all of it).
    virtual void append(const char* text, int32_t max_length) = 0;
    // Replaces the whole text by `text`, at most `max_length` bytes of it (-1: all of it).
    virtual void set(const char* text, int32_t max_length) = 0;
    // Cuts the text to `length` bytes; no effect when the text is not longer.
    virtual void truncate(int32_t length) = 0;
    // Answers the text's byte length.
    virtual int32_t get_length() const = 0;

    // Helpers over the five operations above; plain members, not part of the table.

    void replace(const char* text) { set(text, -1); }
    void append(const char* text) { append(text, -1); }
    void clear() { truncate(0); }
    bool is_empty() const { return get_length() == 0; }
    // Answers the index of the first byte `c` at or after `from` (negative counts as 0), or -1.
    int32_t find_byte(char c, int32_t from = 0) const;
    // Answers the index of the last byte `c`, or -1.
    int32_t find_last_byte(char c) const;
    // Answers the index of the first occurrence of `needle` that begins at or after `from`
    // (negative counts as 0), or -1. An empty needle is found at `from` when that is in range.
    int32_t find_text(const char* needle, int32_t from = 0) const;
    // Removes `count` bytes from `start`; the start is clamped to the length, and the count to
    // the bytes that follow it.
    void remove_range(int32_t start, int32_t count);
    // Inserts `length` bytes of `text` (-1: all of it) at `index`, clamped to the length.
    void insert_at(int32_t index, const char* text, int32_t length = -1);
    // Appends a whole number in decimal, without grouping or padding.
    void append_decimal(int64_t value);
    // Appends a number rounded to two significant digits in its shortest general form.
    void append_two_digits(double value);
    // Appends one character in the shortest UTF-8 form of its value (up to 31 bits).
    void append_utf8_char(uint32_t value);

protected:
    ~string_buffer() = default;
};
static_assert(sizeof(string_buffer) == sizeof(void*), "an interface is its table pointer only");

// The kit's growable `string_buffer`. Allocation failure leaves the text as it was, and is
// counted (see `allocation_failures`); nothing here throws.
class growable_string final : public string_buffer {
public:
    growable_string() = default;
    explicit growable_string(const char* text, int32_t max_length = -1) { set(text, max_length); }
    growable_string(const growable_string& other) : growable_string(other.get_text(), other.length_) {}
    growable_string& operator=(const growable_string& other) {
        if (this != &other) set(other.get_text(), other.length_);
        return *this;
    }
    growable_string(growable_string&& other) noexcept;
    // A text of `length` bytes (and a NUL) in `storage` that someone else keeps, such as a
    // block shared by many texts: it is changed in place while it fits, moves to a block of its
    // own the first time it must grow, and is never freed here.
    static growable_string in_storage(char* storage, int32_t length);
    growable_string& operator=(growable_string&& other) noexcept;
    ~growable_string();

    const char* get_text() const override;
    void append(const char* text, int32_t max_length) override;
    void set(const char* text, int32_t max_length) override;
    void truncate(int32_t length) override;
    int32_t get_length() const override { return length_; }

    using string_buffer::append;

    // Appends exactly `length` bytes, NUL bytes included; answers false when memory ran out.
    bool append_bytes(const char* bytes, int32_t length);
    // Makes room for at least `capacity` bytes of text; answers false when memory ran out.
    bool reserve(int32_t capacity);
    char* data() { return text_; }

private:
    bool grow_to(int64_t needed);

    // The bytes of text the storage holds, not counting the NUL. Storage kept by someone else
    // is marked by a negative value, ~capacity, so that the object stays three words long.
    bool storage_is_borrowed() const { return capacity_ < 0; }
    int32_t capacity() const { return capacity_ < 0 ? ~capacity_ : capacity_; }

    char* text_ = nullptr;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

// How many times memory for a growable text could not be had in this process (this library's
// copy of the kit). The count only grows: a caller that must not go on with a text cut short
// compares it before and after what it drives.
uint32_t allocation_failures();
// Counts a failure of memory that was not a growable text's, such as a list that took fewer
// items than it was given.
void count_allocation_failure();

// Storage of `size` bytes for texts kept outside a growable text (such as blocks shared by many
// texts), from the same heap and under the same failure count and fault hook (tests only:
// kit/allocation_fault_hook.h): null, and counted, when memory cannot be had. Give it back
// with `free_text_storage`.
char* allocate_text_storage(std::size_t size);
void free_text_storage(char* storage);

// Answers how many bytes of `text` count under `max_length` (-1: up to the first NUL).
int32_t bounded_length(const char* text, int32_t max_length);

}  // namespace vantory
