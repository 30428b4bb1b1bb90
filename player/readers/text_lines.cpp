/*
 * Cuts a text into numbered lines and trims and compares pieces of it. The lines and trimmed
 * results are views into the caller's text, which must outlive them. Space and letter case are
 * judged by ASCII alone, whatever the locale.
 */
#include "player/readers/text_lines.h"

namespace vantory::player {

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Bytes outside A to Z pass unchanged, so the bytes of a multi-byte UTF-8 character must match
// exactly.
char lower_ascii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool line_splitter::next(std::string_view& line) {
    if (done_) return false;
    // A text that ends in a line break has no empty line after it.
    if (rest_.empty() && line_number_ > 0) {
        done_ = true;
        return false;
    }
    const std::size_t end = rest_.find_first_of("\r\n");
    ++line_number_;
    if (end == std::string_view::npos) {
        line = rest_;
        rest_ = {};
        done_ = true;
        return true;
    }
    line = rest_.substr(0, end);
    // "\r\n" counts as one break, a lone "\r" or "\n" as one too; otherwise "a\r\nb" would gain an
    // empty line and later line numbers would shift.
    const std::size_t break_length = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n' ? 2 : 1;
    rest_.remove_prefix(end + break_length);
    return true;
}

std::string_view trim_space(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

bool starts_with_no_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equal_no_case(text.substr(0, prefix.size()), prefix);
}

bool equal_no_case(std::string_view first, std::string_view second) {
    if (first.size() != second.size()) return false;
    for (std::size_t index = 0; index < first.size(); ++index) {
        if (lower_ascii(first[index]) != lower_ascii(second[index])) return false;
    }
    return true;
}

}  // namespace vantory::player
