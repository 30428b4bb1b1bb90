#include "export/output_line.h"

namespace vantory {

output_line* output_line_list::append(const char* text, int32_t length, int32_t width) noexcept {
    try {
        // Make room first, so that once the record is made, adding its pointer cannot fail.
        if (lines_.size() == lines_.capacity()) lines_.reserve(lines_.empty() ? 16 : lines_.size() * 2);
        output_line& record = records_.emplace_back();
        if (!record.text.append_bytes(text, length)) {
            records_.pop_back();
            return nullptr;
        }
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
}

std::size_t output_line_list::held_bytes() const {
    std::size_t bytes = lines_.capacity() * sizeof(output_line*) + records_.size() * sizeof(output_line);
    for (const output_line* line : lines_) bytes += std::size_t(line->text.get_length()) + 1;
    return bytes;
}

}  // namespace vantory
