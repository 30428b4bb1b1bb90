#pragma once
// Splitting decoded playlist text into lines, and trimming them.
#include <cstddef>
#include <string_view>

#include "player/text/ascii.h"  // the readers compare names with its equal_no_case

namespace vantory::player {

// Walks the lines of a text; CR LF, LF and a lone CR each end a line, the last may lack one.
// The text must outlive the splitter and the lines it answers.
class line_splitter {
public:
    // `lines_before`: the number of lines before `text` when it is a part of a larger text, so
    // that line numbers count from the start of that text.
    explicit line_splitter(std::string_view text, std::size_t lines_before = 0)
        : text_(text), line_feed_(find_line_feed(0)), line_number_(lines_before) {}

    // Answers false past the last line; otherwise stores the next line, without its end, in
    // `line`.
    bool next(std::string_view& line);
    // The 1-based number of the line `next` answered last.
    std::size_t line_number() const { return line_number_; }

private:
    std::size_t find_line_feed(std::size_t from) const;
    std::size_t line_end();

    std::string_view text_;
    std::size_t position_ = 0;  // where the next line starts
    std::size_t line_feed_ = 0;  // the next LF found (the text's size when none); looked for
                                 // again only once `position_` has passed it
    // No CR lies between `position_` and `return_` (when return_ >= position_): a CR found, or,
    // when return_ == returns_searched_to_, the end of a stretch searched and found without one.
    std::size_t return_ = 0;
    std::size_t returns_searched_to_ = 0;
    std::size_t line_number_ = 0;
    bool done_ = false;
};

// Answers `text` without the ASCII white space (space, tab, CR, LF, VT, FF) around it.
inline std::string_view trim_space(std::string_view text) {
    // Inline: readers trim every line and field, and the call would cost more than the work.
    const auto is_space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace vantory::player
