#pragma once
// The formatted playlist lines of an export, kept from the pass that formats and measures them
// to the pass that writes them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/line_text.h"
#include "kit/string_buffer.h"

namespace vantory {

// One line: the entry as the host formatted it, and what measuring it finds.
struct output_line {
    const char* text = "";  // NUL-terminated, in the list's blocks; valid until the list is cleared
    uint32_t length : 31;
    uint32_t has_color_code : 1;  // whether `text` holds a colour-code mark
    int32_t width = 0;            // the visible width of `text`

    output_line() : length(0), has_color_code(0) {}
};

class output_line_list;

// The text of the line being formatted, written straight into the list's blocks: the host
// formats an entry into it and the list keeps it where it is. Allocation failure leaves the
// text as it was and is counted (see `allocation_failures`). Only the list makes one.
class line_being_formatted final : public string_buffer {
public:
    const char* get_text() const override { return text_ ? text_ : ""; }
    void append(const char* text, int32_t max_length) override;
    void set(const char* text, int32_t max_length) override;
    void truncate(int32_t length) override;
    int32_t get_length() const override { return length_; }

    using string_buffer::append;

private:
    friend class output_line_list;
    explicit line_being_formatted(output_line_list& owner) : owner_(owner) {}

    // Makes room for a text of `length` bytes (and its NUL), moving the text when it must;
    // answers false, counted, when memory cannot be had.
    bool make_room(int64_t length);

    output_line_list& owner_;
    char* text_ = nullptr;
    int32_t length_ = 0;
    std::size_t room_ = 0;    // the bytes at `text_` the text may fill, its NUL included
    bool own_block_ = false;  // `text_` is a block of its own rather than the end of a shared one
};

// The run's lines, in playlist order. Texts live in shared blocks; the list keeps each line's
// place, length and measure, found once when it is kept: a line costs its text, its NUL and
// 16 bytes. Empty whenever no run is in progress.
class output_line_list {
public:
    using const_iterator = const output_line*;

    output_line_list() = default;
    output_line_list(const output_line_list&) = delete;
    output_line_list& operator=(const output_line_list&) = delete;
    ~output_line_list() { clear(); }

    // Empties the text of the next line and answers it, for the host to format into.
    string_buffer& start_line() noexcept;
    // Keeps the text of `start_line` as the next line, measured; answers false when memory
    // cannot be had.
    bool keep_line() noexcept;
    // Appends a line holding a copy of `length` bytes of `text`, measured; answers false when
    // memory cannot be had.
    bool append(const char* text, int32_t length) noexcept;
    // Makes room for `count` lines in all; answers false when memory cannot be had.
    bool reserve(std::size_t count) noexcept;
    // Forgets every line and gives back their memory.
    void clear() noexcept;

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const output_line& operator[](std::size_t index) const { return lines_[index]; }
    const output_line& back() const { return lines_.back(); }
    const_iterator begin() const { return lines_.data(); }
    const_iterator end() const { return lines_.data() + lines_.size(); }

    // Bytes held for the lines: records, blocks and block list (for the memory benchmark).
    std::size_t held_bytes() const;

private:
    friend class line_being_formatted;
    // Answers a new block of `size` bytes, listed for `clear` to give back; null when memory
    // cannot be had (counted).
    char* new_block(std::size_t size);
    // Gives back `block` of `size` bytes when it is the block listed before the last (a text's
    // own block that the text has outgrown).
    void free_block_before_last(char* block, std::size_t size);
    // The size of the next shared block: they grow from small to large, so that a short
    // playlist holds little.
    std::size_t next_shared_block_size();

    std::vector<output_line> lines_;
    std::vector<char*> blocks_;
    std::size_t block_bytes_ = 0;  // the bytes of all blocks
    char* block_free_ = nullptr;   // the unused end of the last shared block
    std::size_t block_left_ = 0;
    std::size_t shared_block_size_ = 0;
    line_being_formatted next_{*this};
};

}  // namespace vantory
