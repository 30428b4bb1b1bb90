#include "export/output_line.h"

#include <cstring>
#include <new>

namespace vantory {

namespace {
// Blocks grow from the first to the largest size, so that a short playlist holds little.
constexpr std::size_t first_text_block_size = std::size_t(1) << 12;
constexpr std::size_t text_block_size = std::size_t(1) << 16;
}

char* output_line_list::text_storage(std::size_t bytes) {
    if (bytes > block_left_) {
        // A text too big for a block gets one of its own; the last block keeps its free end.
        const bool own_block = bytes > text_block_size / 4;
        const std::size_t next = text_blocks_.empty() ? first_text_block_size : block_size_ * 2;
        block_size_ = next < text_block_size ? next : text_block_size;
        const std::size_t size = own_block || bytes > block_size_ ? bytes : block_size_;
        std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
        if (!block) return nullptr;
        char* storage = block.get();
        text_blocks_.push_back(std::move(block));
        if (own_block) return storage;
        block_free_ = storage;
        block_left_ = size;
    }
    char* storage = block_free_;
    block_free_ += bytes;
    block_left_ -= bytes;
    return storage;
}

output_line* output_line_list::append(const char* text, int32_t length, int32_t width) noexcept {
    try {
        // Make room first, so that once the record is made, adding its pointer cannot fail.
        if (lines_.size() == lines_.capacity()) lines_.reserve(lines_.empty() ? 16 : lines_.size() * 2);
        if (text_blocks_.size() == text_blocks_.capacity()) text_blocks_.reserve(text_blocks_.size() * 2 + 8);
        const std::size_t bytes = length > 0 ? std::size_t(length) : 0;
        char* storage = text_storage(bytes + 1);
        if (!storage) return nullptr;
        if (bytes > 0) std::memcpy(storage, text, bytes);
        output_line& record = records_.emplace_back();
        record.text = growable_string::in_storage(storage, int32_t(bytes));
        record.width = width;
        lines_.push_back(&record);
        return &record;
    } catch (...) {
        return nullptr;
    }
}

bool output_line_list::reserve(std::size_t count) noexcept {
    try {
        lines_.reserve(count);
        return true;
    } catch (...) {
        return false;
    }
}

void output_line_list::clear() noexcept {
    lines_.clear();
    lines_.shrink_to_fit();
    records_.clear();
    records_.shrink_to_fit();
    text_blocks_.clear();
    text_blocks_.shrink_to_fit();
    block_free_ = nullptr;
    block_left_ = 0;
    block_size_ = 0;
}

std::size_t output_line_list::held_bytes() const {
    std::size_t bytes = lines_.capacity() * sizeof(output_line*) + records_.size() * sizeof(output_line);
    for (const output_line* line : lines_) bytes += std::size_t(line->text.get_length()) + 1;
    return bytes + block_left_;  // what the last block holds in reserve
}

}  // namespace vantory
