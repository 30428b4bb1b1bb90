#pragma once
// A string_buffer that holds at most a fixed number of bytes and refuses any change that would
// take more, as a host's buffer does when memory runs out.
#include <cstdint>
#include <cstring>
#include <string>

#include "kit/string_buffer.h"

namespace vantory::testing {

class fixed_buffer final : public string_buffer {
public:
    fixed_buffer(const std::string& text, size_t capacity) : text_(text), capacity_(capacity) {}

    const char* get_text() const override { return text_.c_str(); }
    void append(const char* text, int32_t max_length) override {
        const size_t length = size_t(bounded_length(text, max_length));
        if (text_.size() + length <= capacity_) text_.append(text, length);
    }
    void set(const char* text, int32_t max_length) override {
        const size_t length = size_t(bounded_length(text, max_length));
        if (length <= capacity_) text_.assign(text, length);
    }
    void truncate(int32_t length) override {
        if (length >= 0 && size_t(length) < text_.size()) text_.resize(size_t(length));
    }
    int32_t get_length() const override { return int32_t(text_.size()); }

    using string_buffer::append;
    const std::string& text() const { return text_; }

private:
    std::string text_;
    size_t capacity_;
};

}  // namespace vantory::testing
