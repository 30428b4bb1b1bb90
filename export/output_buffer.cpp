#include "export/output_buffer.h"

#include <cstring>
#include <limits>

#include "export/byte_scan.h"

namespace vantory {

namespace {
// A chunk and a line past it fit from the start: grown from small, the buffer would end at
// twice a chunk, with the smaller ones it outgrew left free between the run's lines.
constexpr std::size_t first_capacity = output_buffer::chunk_size + (std::size_t(1) << 16);
constexpr int64_t max_text_length = std::numeric_limits<int32_t>::max() - 1;
// The most one write is given: the file's operation takes a signed 32-bit count.
constexpr std::size_t largest_write = std::size_t(1) << 30;
}  // namespace

output_buffer::~output_buffer() { free_text_storage(bytes_); }

bool output_buffer::make_room(int64_t length) {
    if (length > max_text_length) {
        count_allocation_failure();
        return false;
    }
    const std::size_t needed = piece_start_ + std::size_t(length) + 1;
    if (needed <= capacity_) return true;
    std::size_t size = capacity_ == 0 ? first_capacity : capacity_ * 2;
    if (size < needed) size = needed;
    char* grown = allocate_text_storage(size);
    if (!grown) return false;
    if (bytes_) std::memcpy(grown, bytes_, used_ + 1);
    free_text_storage(bytes_);
    bytes_ = grown;
    capacity_ = size;
    return true;
}

bool output_buffer::start_piece(const char* text, int32_t length) {
    piece_start_ = used_;
    if (!make_room(length)) return false;
    if (length > 0) std::memcpy(bytes_ + used_, text, std::size_t(length));
    used_ += std::size_t(length > 0 ? length : 0);
    bytes_[used_] = '\0';
    return true;
}

bool output_buffer::end_piece() {
    piece_start_ = used_;
    // Small chunks first, so that an export of less than a chunk touches only the first pages
    // of the buffer, each of which costs the system a fault and a zeroed page the first time
    // (some 70 of them, 2 us each, at 10^4 lines); a larger one writes whole chunks from then on.
    return used_ < flush_at_ ? !failed_ : flush();
}

bool output_buffer::flush() {
    for (std::size_t written = 0; written < used_ && !failed_;) {
        const std::size_t part = used_ - written < largest_write ? used_ - written : largest_write;
        failed_ = !file_.write(bytes_ + written, int32_t(part));
        written += part;
    }
    if (flush_at_ < chunk_size) {
        written_ += used_;
        if (written_ >= chunk_size) flush_at_ = chunk_size;
    }
    used_ = piece_start_ = 0;
    if (bytes_) bytes_[0] = '\0';
    return !failed_;
}

const char* output_buffer::get_text() const { return bytes_ ? bytes_ + piece_start_ : ""; }

void output_buffer::set(const char* text, int32_t max_length) {
    const int32_t length = byte_scan::text_length_within(text, max_length);
    // A part of the piece itself (or of what is gathered before it) may be what is given.
    const bool own = bytes_ && text >= bytes_ && text <= bytes_ + used_;
    const std::size_t offset = own ? std::size_t(text - bytes_) : 0;
    if (!make_room(length)) return;
    if (own) text = bytes_ + offset;
    if (length > 0) std::memmove(bytes_ + piece_start_, text, std::size_t(length));
    used_ = piece_start_ + std::size_t(length);
    bytes_[used_] = '\0';
}

void output_buffer::append(const char* text, int32_t max_length) {
    const int32_t length = byte_scan::text_length_within(text, max_length);
    if (length == 0) return;
    const bool own = bytes_ && text >= bytes_ && text <= bytes_ + used_;
    const std::size_t offset = own ? std::size_t(text - bytes_) : 0;
    if (!make_room(int64_t(get_length()) + length)) return;
    if (own) text = bytes_ + offset;
    std::memmove(bytes_ + used_, text, std::size_t(length));
    used_ += std::size_t(length);
    bytes_[used_] = '\0';
}

void output_buffer::truncate(int32_t length) {
    if (length < 0) length = 0;
    if (length >= get_length()) return;
    used_ = piece_start_ + std::size_t(length);
    bytes_[used_] = '\0';
}

}  // namespace vantory
