#pragma once
// The formatted playlist lines of an export, kept from the pass that formats and measures them
// to the pass that writes them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/line_text.h"
#include "kit/string_buffer.h"

namespace vantory {

// One line: the entry as the host formatted it, and what measuring it found.
struct output_line {
    const char* text = "";  // `length` bytes in the list's blocks, valid until the list is cleared
    int32_t length = 0;
    int32_t width = 0;            // the visible width of `text`
    bool has_color_code = false;  // whether `text` holds a colour-code mark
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
    // Seen while the text was copied in: all of it below 0x80 and no mark, so that it is kept
    // without being measured. False says nothing.
    bool plain_ = true;
};

// The run's lines, in playlist order. Texts follow each other in shared blocks, with no NUL
// between them once kept; the list keeps a record of each line's length and measure, found
// once when it is kept, and finds each text by walking. A line below 128 bytes, each a column,
// with no colour-code mark (the usual line) costs its text and 1 byte; any other below 256
// bytes 2, or 3 when more than 61 of its bytes are not columns; one below 65,535 bytes and
// 32,768 columns 5; and a longer or wider one, or one of a width below 0 that 2 bytes do not
// hold, is kept apart whole. Empty whenever no run is in progress.
class output_line_list {
public:
    class const_iterator;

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
    // Makes room for `count` lines in all, the lines still to come taken as usual ones (so a
    // run of them never moves the records); answers false when memory cannot be had.
    bool reserve(std::size_t count) noexcept;
    // Forgets every line and gives back their memory.
    void clear() noexcept;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The line kept last; the list must not be empty.
    const output_line& back() const { return last_; }
    // The lines in order, found by walking the blocks.
    const_iterator begin() const;
    const_iterator end() const;

    // Bytes held for the lines: records, blocks and block list (for the memory benchmark).
    std::size_t held_bytes() const;

private:
    friend class line_being_formatted;
    // The records are a stream of bytes, each line's first saying its form:
    // - below 0x80: a usual line of that length;
    // - `narrower_lead` + 2 x n + c (n up to `most_bytes_not_columns`), then the length: a
    //   line whose width is its length less n, with a colour-code mark when c is 1;
    // - `length_and_width_lead` + c, then the length and the width;
    // - `wider_line_mark`: the line is the next in `wider_lines_` (its length in the low 16
    //   bits, its width in the next 15, the colour-code bit on top);
    // - `long_line_mark`: the line is the next in `long_lines_`.
    static constexpr uint8_t narrower_lead = 0x80;
    static constexpr uint32_t most_bytes_not_columns = 61;
    static constexpr uint8_t length_and_width_lead = 0xFC;
    static constexpr uint8_t wider_line_mark = 0xFE;
    static constexpr uint8_t long_line_mark = 0xFF;
    static_assert(narrower_lead + 2 * most_bytes_not_columns + 1 < length_and_width_lead, "the leads overlap");
    // Where the text of line `index` begins, when it does not begin where the text of the
    // line before it ended (at a new block, or a block of its own).
    struct text_start {
        std::size_t index;
        const char* text;
    };

    // Answers a new block of `size` bytes, listed for `clear` to give back; null when memory
    // cannot be had (counted).
    char* new_block(std::size_t size);
    // Gives back `block` of `size` bytes when it is the block listed before the last (a text's
    // own block that the text has outgrown).
    void free_block_before_last(char* block, std::size_t size);
    // The size of the next shared block: they grow from small to large, so that a short
    // playlist holds little.
    std::size_t next_shared_block_size();
    // Keeps the records of the next line, measured, in whatever form it needs; answers false,
    // counted, when memory cannot be had.
    bool keep_record(const char* text, int32_t length, int32_t width, bool has_color_code) noexcept;
    // Moves the records to storage of `capacity` bytes (no fewer than they fill); answers
    // false, counted, when memory cannot be had, the records as they were.
    bool move_records(std::size_t capacity) noexcept;

    std::size_t count_ = 0;                // the lines kept
    uint8_t* records_ = nullptr;           // their records, in playlist order
    uint8_t* records_free_ = nullptr;      // the end of the records
    uint8_t* records_end_ = nullptr;       // the end of their storage
    std::vector<uint32_t> wider_lines_;    // in playlist order
    std::vector<output_line> long_lines_;  // in playlist order
    std::vector<text_start> text_starts_;  // in playlist order
    const char* text_end_ = nullptr;       // where the text of the last line kept ends
    output_line last_;
    std::vector<char*> blocks_;
    std::size_t block_bytes_ = 0;  // the bytes of all blocks
    char* block_free_ = nullptr;   // the unused end of the last shared block
    std::size_t block_left_ = 0;
    std::size_t shared_block_size_ = 0;
    line_being_formatted next_{*this};
};

// Walks the lines in order, each found where the one before it ended.
class output_line_list::const_iterator {
public:
    const output_line& operator*() const { return line_; }
    const output_line* operator->() const { return &line_; }
    const_iterator& operator++() {
        ++index_;
        load();
        return *this;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    bool operator!=(const const_iterator& other) const { return index_ != other.index_; }

private:
    friend class output_line_list;
    const_iterator(const output_line_list& list, std::size_t index)
        : list_(&list), index_(index), next_record_(list.records_) {
        load();
    }
    // Makes `line_` line `index_`, when there is one.
    void load();

    const output_line_list* list_;
    std::size_t index_;
    const uint8_t* next_record_;       // where the record of line `index_` begins
    const char* next_text_ = nullptr;  // where the text of line `index_` begins, unless it is said otherwise
    std::size_t next_start_ = 0;      // the first of `text_starts_` not reached yet
    std::size_t next_wider_ = 0;      // the first of `wider_lines_` not reached yet
    std::size_t next_long_ = 0;       // the first of `long_lines_` not reached yet
    output_line line_;
};

inline output_line_list::const_iterator output_line_list::begin() const { return const_iterator(*this, 0); }
inline output_line_list::const_iterator output_line_list::end() const { return const_iterator(*this, count_); }

}  // namespace vantory
