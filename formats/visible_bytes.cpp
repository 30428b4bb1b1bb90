#include "formats/visible_bytes.h"

#include <cstddef>
#include <cstring>

#include "export/line_text.h"

namespace vantory {

text_bytes visible_bytes(const char* text, int32_t length, growable_string& scratch) {
    length = bounded_length(text, length);
    const char* end = text + length;
    // The usual line holds no mark: nothing to take out, nothing to copy.
    if (!std::memchr(text, color_code_mark, std::size_t(length))) return {text, length};

    scratch.clear();
    for (const char* run = text;;) {
        const auto* mark = static_cast<const char*>(std::memchr(run, color_code_mark, std::size_t(end - run)));
        if (!scratch.append_bytes(run, int32_t((mark ? mark : end) - run))) return {nullptr, 0};
        if (!mark) break;
        const void* close = std::memchr(mark + 1, color_code_mark, std::size_t(end - mark - 1));
        if (!close) break;  // an unclosed span runs to the end of the text
        run = static_cast<const char*>(close) + 1;
    }
    return {scratch.get_text(), scratch.get_length()};
}

}  // namespace vantory
