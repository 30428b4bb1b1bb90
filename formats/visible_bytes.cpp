#include "formats/visible_bytes.h"

#include <cstddef>
#include <cstring>

#include "export/line_text.h"

namespace vantory {

bool append_visible_bytes(const char* text, growable_string& out) {
    // Copy whole runs between spans; an unclosed span runs to the end of the text.
    for (const char* run = text;;) {
        const char* mark = std::strchr(run, color_code_mark);
        const std::size_t visible = mark ? std::size_t(mark - run) : std::strlen(run);
        if (!out.append_bytes(run, int32_t(visible))) return false;
        if (!mark) return true;
        const char* close = std::strchr(mark + 1, color_code_mark);
        if (!close) return true;
        run = close + 1;
    }
}

}  // namespace vantory
