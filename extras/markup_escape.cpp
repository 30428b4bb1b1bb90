/*
 * Copies the text in runs: a stretch without special characters goes out in one append, and only a
 * byte that needs an entity ends it.
 */
#include "extras/markup_escape.h"

namespace vantory::extras {

void append_markup_escaped(const char* text, int32_t length, string_buffer& out) {
    const char* run = text;
    const char* const end = text + length;
    for (const char* at = text; at < end; ++at) {
        const char* entity = nullptr;
        switch (*at) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '"': entity = "&quot;"; break;
            case '\'': entity = "&#39;"; break;
            // Continues the `for` loop, so the copying below is reached only with an entity set.
            default: continue;
        }
        out.append(run, int32_t(at - run));
        out.append(entity);
        run = at + 1;
    }
    out.append(run, int32_t(end - run));
}

}  // namespace vantory::extras
