#pragma once
// Text broken into lines for a terminal of 80 columns.
#include <cstddef>
#include <string>
#include <string_view>

namespace vantory::cli {

// Breaks `text` at spaces into lines of at most `width` columns (a longer word stands alone).
inline std::string wrapped_text(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t line = 0;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        if (line > 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    return out;
}

}  // namespace vantory::cli
