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
    if (uint32_t(length) < narrower_lead && width == length && !has_color_code &&
        (length == 0 || text == text_end_) && records_free_ != records_end_) {
        *records_free_++ = uint8_t(length);
        ++count_;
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
    // Unsigned, so that a width above the length or below 0 is a count no short form holds.
    const uint32_t not_columns = uint32_t(length) - uint32_t(width);
    const uint8_t color_bit = has_color_code ? 1 : 0;
    const bool usual = uint32_t(length) < narrower_lead && not_columns == 0 && !has_color_code;
    const bool narrower_form = !usual && uint32_t(length) < 0x100 && not_columns <= most_bytes_not_columns;
    const bool length_and_width_form = !usual && !narrower_form && uint32_t(length) < 0x100 && uint32_t(width) < 0x100;
    const bool wider_form = !usual && !narrower_form && !length_and_width_form && uint32_t(length) < 0xFFFF &&
                            uint32_t(width) < 0x8000;
    const bool walked = usual || narrower_form || length_and_width_form || wider_form;  // the text is found by walking
    const std::size_t record_size = narrower_form ? 2 : length_and_width_form ? 3 : 1;
    // An empty line's text is wherever the walk is.
    const bool starts_apart = walked && length > 0 && text != text_end_;
    // Room for the records first, so that memory running out keeps the list as it was. They
    // grow by half again, so that lines kept past a reserve cost amortised time and a move
    // holds little more than the records twice.
    const std::size_t used = std::size_t(records_free_ - records_);
    const std::size_t room = std::size_t(records_end_ - records_);
    if (room - used < record_size) {
        const std::size_t grown = room / 2 < std::numeric_limits<std::size_t>::max() - room ? room + room / 2 : room;
        if (!move_records(grown > used + 16 ? grown : used + 16)) return false;
    }
    try {
        if (wider_form) {
            wider_lines_.push_back(uint32_t(length) | uint32_t(width) << 16 | (has_color_code ? 0x80000000u : 0u));
        }
        if (!walked) long_lines_.push_back(output_line{text, length, width, has_color_code});
        if (starts_apart) {
            try {
                text_starts_.push_back({count_, text});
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
    if (usual) {
        *records_free_++ = uint8_t(length);
    } else if (narrower_form) {
        records_free_[0] = uint8_t(narrower_lead + 2 * not_columns + color_bit);
        records_free_[1] = uint8_t(length);
        records_free_ += 2;
    } else if (length_and_width_form) {
        records_free_[0] = uint8_t(length_and_width_lead + color_bit);
        records_free_[1] = uint8_t(length);
        records_free_[2] = uint8_t(width);
        records_free_ += 3;
    } else {
        *records_free_++ = wider_form ? wider_line_mark : long_line_mark;
    }
    ++count_;
    if (walked && length > 0) text_end_ = text + length;
    return true;
}

bool output_line_list::move_records(std::size_t capacity) noexcept {
    const std::size_t used = std::size_t(records_free_ - records_);
    auto* moved = reinterpret_cast<uint8_t*>(allocate_text_storage(capacity));
    if (!moved) return false;
    if (used > 0) std::memcpy(moved, records_, used);
    free_text_storage(reinterpret_cast<char*>(records_));
    records_ = moved;
    records_free_ = moved + used;
    records_end_ = moved + capacity;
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
    if (count <= count_) return true;
    const std::size_t used = std::size_t(records_free_ - records_);
    if (count - count_ > std::numeric_limits<std::size_t>::max() - used) {
        count_allocation_failure();
        return false;
    }
    const std::size_t wanted = used + (count - count_);
    return wanted <= std::size_t(records_end_ - records_) || move_records(wanted);
}

void output_line_list::clear() noexcept {
    count_ = 0;
    free_text_storage(reinterpret_cast<char*>(records_));
    records_ = nullptr;
    records_free_ = nullptr;
    records_end_ = nullptr;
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
    return std::size_t(records_end_ - records_) + wider_lines_.capacity() * sizeof(uint32_t) +
           long_lines_.capacity() * sizeof(output_line) +
           text_starts_.capacity() * sizeof(text_start) + blocks_.capacity() * sizeof(char*) + block_bytes_;
}

// ---- output_line_list::const_iterator ----

void output_line_list::const_iterator::load() {
    if (index_ >= list_->count_) return;
    const uint8_t lead = *next_record_++;
    if (lead == long_line_mark) {
        line_ = list_->long_lines_[next_long_++];
        return;
    }
    if (next_start_ < list_->text_starts_.size() && list_->text_starts_[next_start_].index == index_) {
        next_text_ = list_->text_starts_[next_start_++].text;
    }
    line_.text = next_text_ ? next_text_ : "";
    if (lead < narrower_lead) {
        line_.length = lead;
        line_.width = lead;
        line_.has_color_code = false;
    } else if (lead < length_and_width_lead) {
        line_.length = next_record_[0];
        line_.width = line_.length - int32_t((lead - narrower_lead) >> 1);
        line_.has_color_code = (lead & 1) != 0;
        next_record_ += 1;
    } else if (lead < wider_line_mark) {
        line_.length = next_record_[0];
        line_.width = next_record_[1];
        line_.has_color_code = (lead & 1) != 0;
        next_record_ += 2;
    } else {
        const uint32_t wider = list_->wider_lines_[next_wider_++];
        line_.length = int32_t(wider & 0xFFFFu);
        line_.width = int32_t(wider >> 16 & 0x7FFFu);
        line_.has_color_code = (wider & 0x80000000u) != 0;
    }
    if (next_text_) next_text_ += line_.length;
}

}  // namespace vantory
