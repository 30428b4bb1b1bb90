#pragma once
// One formatted playlist line of an export, and the list of them that outlives a run.
#include <cstdint>
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "kit/string_buffer.h"

namespace vantory {

struct output_line {
    growable_string text;  // the entry as the host formatted it; rewritten by format_line
    int32_t width = 0;     // the visible width of `text` as the host formatted it
};

// The run's lines, in playlist order. Records live in chunks and their texts in shared blocks,
// so appending never moves a record and costs no allocation of its own: a record is its text
// and a few words. Empty whenever no run is in progress.
class output_line_list {
public:
    // Appends a record holding a copy of `length` bytes of `text`; answers it, or null when
    // memory cannot be had.
    output_line* append(const char* text, int32_t length, int32_t width) noexcept;
    // Makes room for `count` records in the list; answers false when memory cannot be had.
    bool reserve(std::size_t count) noexcept;
    // Destroys every record.
    void clear() noexcept;

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    output_line* operator[](std::size_t index) const { return lines_[index]; }
    std::vector<output_line*>::const_iterator begin() const { return lines_.begin(); }
    std::vector<output_line*>::const_iterator end() const { return lines_.end(); }

    // Bytes held for the records, their texts and the pointer list (for the memory benchmark).
    std::size_t held_bytes() const;

private:
    // Answers room for `bytes` bytes in the text blocks, or null when memory cannot be had.
    char* text_storage(std::size_t bytes);

    std::deque<output_line> records_;
    std::vector<output_line*> lines_;
    std::vector<std::unique_ptr<char[]>> text_blocks_;
    char* block_free_ = nullptr;  // the unused end of the last block
    std::size_t block_left_ = 0;
    std::size_t block_size_ = 0;  // the size of the last shared block
};

}  // namespace vantory
