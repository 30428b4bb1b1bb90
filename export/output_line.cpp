#include "export/output_line.h"

#include <cstring>
#include <limits>

#include "export/byte_scan.h"

namespace vantory {

namespace {
// Shared blocks grow from the first to the largest size. A text longer than a quarter of the
// largest gets a block of its own, so that shared blocks waste little at their ends.
constexpr std::size_t first_shared_block_size = std::size_t(1) << 12;
constexpr std::size_t largest_shared_block_size = std::size_t(1) << 16;
constexpr std::size_t own_block_threshold = largest_shared_block_size / 4;
constexpr int64_t max_text_length = std::numeric_limits<int32_t>::max() - 1;

// Answers where `bytes` lies in the `length` bytes at `text` (its end included), or -1: a text
// given to a buffer may be a part of the buffer's own.
int64_t offset_within(const char* bytes, const char* text, int32_t length) {
    return text && bytes >= text && bytes <= text + length ? int64_t(bytes - text) : -1;
}
}  // namespace

// ---- line_being_formatted ----

bool line_being_formatted::make_room(int64_t length) {
    if (length < int64_t(room_)) return true;
    if (length > max_text_length) {
        count_allocation_failure();
        return false;
    }
    const std::size_t needed = std::size_t(length) + 1;
    const bool own = needed > own_block_threshold;
    std::size_t size = needed;
    if (own) {
        if (own_block_ && room_ * 2 > size) size = room_ * 2;  // grows as a growable text does
    } else {
        const std::size_t shared = owner_.next_shared_block_size();
        if (shared > size) size = shared;
    }
    char* moved = owner_.new_block(size);
    if (!moved) return false;
    if (text_) {
        std::memcpy(moved, text_, std::size_t(length_) + 1);
    } else {
        moved[0] = '\0';
    }
    // A block of its own that the text leaves holds nothing else and goes now; the end of a
    // shared block that it leaves is used by the next line.
    if (own_block_) owner_.free_block_before_last(text_, room_);
    text_ = moved;
    room_ = size;
    own_block_ = own;
    if (!own) {
        owner_.block_free_ = moved;
        owner_.block_left_ = size;
    }
    return true;
}

void line_being_formatted::set(const char* text, int32_t max_length) {
    const int32_t length = byte_scan::text_length_within(text, max_length);
    const int64_t offset = offset_within(text, text_, length_);
    if (!make_room(length)) return;
    if (offset >= 0) {
        text = text_ + offset;  // the bytes moved with the text
        if (length > 0) std::memmove(text_, text, std::size_t(length));
        plain_ = false;
    } else {
        plain_ = copy_seeing_plain_text(text_, text, std::size_t(length));
    }
    length_ = length;
    if (text_) text_[length_] = '\0';
}

void line_being_formatted::append(const char* text, int32_t max_length) {
    const int32_t length = byte_scan::text_length_within(text, max_length);
    if (length == 0) return;
    const int64_t offset = offset_within(text, text_, length_);
    if (!make_room(int64_t(length_) + length)) return;
    if (offset >= 0) text = text_ + offset;
    std::memmove(text_ + length_, text, std::size_t(length));
    plain_ = false;
    length_ += length;
    text_[length_] = '\0';
}

void line_being_formatted::truncate(int32_t length) {
    if (length < 0) length = 0;
    if (length >= length_) return;
    length_ = length;
    text_[length_] = '\0';
}

// ---- output_line_list ----

std::size_t output_line_list::next_shared_block_size() {
    shared_block_size_ = shared_block_size_ == 0 ? first_shared_block_size : shared_block_size_ * 2;
    if (shared_block_size_ > largest_shared_block_size) shared_block_size_ = largest_shared_block_size;
    return shared_block_size_;
}

char* output_line_list::new_block(std::size_t size) {
    try {
        // Room for many more at once: a list grown one block at a time leaves a trail of freed
        // lists between the blocks that nothing of the run fits in.
        if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() * 2 + 16);
    } catch (...) {
        count_allocation_failure();
        return nullptr;
    }
    char* block = allocate_text_storage(size);
    if (!block) return nullptr;
    blocks_.push_back(block);  // cannot fail: room was made
    block_bytes_ += size;
    return block;
}

void output_line_list::free_block_before_last(char* block, std::size_t size) {
    if (blocks_.size() < 2 || blocks_[blocks_.size() - 2] != block) return;
    blocks_.erase(blocks_.end() - 2);
    free_text_storage(block);
    block_bytes_ -= size;
}

string_buffer& output_line_list::start_line() noexcept {
    next_.text_ = block_left_ > 0 ? block_free_ : nullptr;
    next_.room_ = block_left_;
    next_.length_ = 0;
    next_.own_block_ = false;
    next_.plain_ = true;
    if (next_.text_) next_.text_[0] = '\0';
    return next_;
}

bool output_line_list::keep_line() noexcept {
    const char* const text = next_.get_text();
    const int32_t length = next_.length_;
    // A text copied in whole was looked at on the way: its width is its length.
    int32_t width = length;
    bool has_color_code = false;
    if (!next_.plain_) {
        const line_measure measured = measure_line(text, length);
        width = measured.width;
        has_color_code = measured.has_color_code;
    }
    // The usual line, short and right after the one before, is kept in registers alone: a
    // record built in memory and read back in pieces would wait for the line's own bytes to
    // reach the cache first.
    if (length < 254 && width >= 0 && width < 0x80 && (length == 0 || text == text_end_) &&
        lines_.size() < lines_.capacity()) {
        lines_.push_back(uint16_t(length | width << 8 | (has_color_code ? 0x8000 : 0)));
        if (length > 0) text_end_ = text + length;
    } else if (!keep_record(text, length, width, has_color_code)) {
        return false;
    }
    last_.text = text;
    last_.length = length;
    last_.width = width;
    last_.has_color_code = has_color_code;
    // The next line begins where this one's NUL is, in a shared block: its text is kept whole
    // without it.
    if (next_.text_ && !next_.own_block_) {
        block_free_ = next_.text_ + next_.length_;
        block_left_ = next_.room_ - std::size_t(next_.length_);
    }
    next_.text_ = nullptr;  // the next line starts afresh
    next_.length_ = 0;
    next_.room_ = 0;
    return true;
}

// Apart from keep_line, so that the usual line's values stay out of memory there.
[[gnu::noinline]] bool output_line_list::keep_record(const char* text, int32_t length, int32_t width,
                                                     bool has_color_code) noexcept {
    const output_line line{text, length, width, has_color_code};
    const bool short_form = line.length < 254 && line.width >= 0 && line.width < 0x80;
    const bool wider_form = !short_form && line.length < 0xFFFF && line.width >= 0 && line.width < 0x8000;
    const bool walked = short_form || wider_form;  // the text is found by walking
    // An empty line's text is wherever the walk is.
    const bool starts_apart = walked && line.length > 0 && line.text != text_end_;
    try {
        // Room for the records first, so that memory running out keeps the list as it was.
        if (lines_.size() == lines_.capacity()) lines_.reserve(lines_.size() < 16 ? 16 : lines_.size() * 2);
        if (wider_form) {
            wider_lines_.push_back(uint32_t(line.length) | uint32_t(line.width) << 16 |
                                   (line.has_color_code ? 0x80000000u : 0u));
        }
        if (!walked) long_lines_.push_back(line);
        if (starts_apart) {
            try {
                text_starts_.push_back({lines_.size(), line.text});
            } catch (...) {
                if (wider_form) wider_lines_.pop_back();
                throw;
            }
        }
    } catch (...) {
        count_allocation_failure();
        return false;
    }
    // Cannot fail: room was made.
    lines_.push_back(short_form ? uint16_t(line.length | line.width << 8 | (line.has_color_code ? 0x8000 : 0))
                     : wider_form ? wider_line_mark
                                  : long_line_mark);
    if (walked && line.length > 0) text_end_ = line.text + line.length;
    return true;
}

bool output_line_list::append(const char* text, int32_t length) noexcept {
    string_buffer& line = start_line();
    const uint32_t before = allocation_failures();
    line.set(text, length);
    if (allocation_failures() != before) return false;
    return keep_line();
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
    wider_lines_.clear();
    wider_lines_.shrink_to_fit();
    long_lines_.clear();
    long_lines_.shrink_to_fit();
    text_starts_.clear();
    text_starts_.shrink_to_fit();
    text_end_ = nullptr;
    last_ = output_line();
    for (char* block : blocks_) free_text_storage(block);
    blocks_.clear();
    blocks_.shrink_to_fit();
    block_bytes_ = 0;
    block_free_ = nullptr;
    block_left_ = 0;
    shared_block_size_ = 0;
    next_.text_ = nullptr;
    next_.length_ = 0;
    next_.room_ = 0;
    next_.own_block_ = false;
}

std::size_t output_line_list::held_bytes() const {
    return lines_.capacity() * sizeof(uint16_t) + wider_lines_.capacity() * sizeof(uint32_t) +
           long_lines_.capacity() * sizeof(output_line) +
           text_starts_.capacity() * sizeof(text_start) + blocks_.capacity() * sizeof(char*) + block_bytes_;
}

// ---- output_line_list::const_iterator ----

void output_line_list::const_iterator::load() {
    if (index_ >= list_->lines_.size()) return;
    const uint16_t record = list_->lines_[index_];
    if (record == long_line_mark) {
        line_ = list_->long_lines_[next_long_++];
        return;
    }
    if (next_start_ < list_->text_starts_.size() && list_->text_starts_[next_start_].index == index_) {
        next_text_ = list_->text_starts_[next_start_++].text;
    }
    line_.text = next_text_ ? next_text_ : "";
    if (record == wider_line_mark) {
        const uint32_t wider = list_->wider_lines_[next_wider_++];
        line_.length = int32_t(wider & 0xFFFFu);
        line_.width = int32_t(wider >> 16 & 0x7FFFu);
        line_.has_color_code = (wider & 0x80000000u) != 0;
    } else {
        line_.length = int32_t(record & 0xFFu);
        line_.width = int32_t(record >> 8 & 0x7Fu);
        line_.has_color_code = (record & 0x8000u) != 0;
    }
    if (next_text_) next_text_ += line_.length;
}

}  // namespace vantory
