/*
 * Forwards file dialogs to the one handler installed for the process, and formats printf-style
 * text into string buffers.
 */
#include "utf8api/utf8api.h"

#include <cstdio>
#include <cstdlib>

namespace {
utf8api_dialog_handler dialog_handler = nullptr;
void* dialog_context = nullptr;
}  // namespace

extern "C" {

int32_t uGetOpenFileName(void*, const char* filter, int32_t, const char*, const char* title,
                         const char*, vantory::string_buffer* out, int32_t) {
    if (!dialog_handler || !out) return 0;
    // The handler gets empty strings in place of null ones, and any nonzero answer becomes 1.
    return dialog_handler(dialog_context, filter ? filter : "", title ? title : "", out) != 0 ? 1 : 0;
}

void uPrintfV(vantory::string_buffer* out, const char* format, va_list arguments) {
    if (!out || !format) return;
    char small[256];
    va_list copy;
    // Formatting uses up a va_list, so the first try works on a copy and leaves `arguments` for
    // the second.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0) {
        out->set("", 0);
        return;
    }
    // The length leaves out the closing null: 255 bytes still fit, 256 go to the heap.
    if (size_t(length) < sizeof small) {
        out->set(small, length);
        return;
    }
    char* large = static_cast<char*>(std::malloc(size_t(length) + 1));
    if (!large) return;
    std::vsnprintf(large, size_t(length) + 1, format, arguments);
    out->set(large, length);
    std::free(large);
}

void utf8api_set_dialog_handler(utf8api_dialog_handler handler, void* context) {
    dialog_handler = handler;
    dialog_context = context;
}

}
