#pragma once
// The host's UTF-8 API library: the save dialog and formatted text, with UTF-8 texts in and
// out. The component links against it; the host decides what the dialog is (see the host
// side below).
#include <cstdarg>
#include <cstdint>

#include "kit/string_buffer.h"

#if defined(_WIN32)
#  if defined(VANTORY_BUILDING_UTF8API)
#    define UTF8API_API __declspec(dllexport)
#  else
#    define UTF8API_API __declspec(dllimport)
#  endif
#else
#  define UTF8API_API __attribute__((visibility("default")))
#endif

extern "C" {

// Asks the user for a file name. `filter` lists label|patterns pairs separated by "|";
// `out` receives the chosen path. Answers nonzero when a name was confirmed, 0 on cancel.
// The component passes 0, filter, 0, null, title, null, out, 1.
UTF8API_API int32_t uGetOpenFileName(void* parent, const char* filter, int32_t filter_index,
                                     const char* default_extension, const char* title,
                                     const char* initial_folder, vantory::string_buffer* out,
                                     int32_t for_saving);

// Replaces `out` by `format` filled from `arguments` (printf semantics; %s takes UTF-8).
UTF8API_API void uPrintfV(vantory::string_buffer* out, const char* format, va_list arguments);

// ---- host side: how the host answers the dialog ----

// Answers nonzero and fills `out` with a path, or answers 0 for a cancel.
typedef int32_t (*utf8api_dialog_handler)(void* context, const char* filter, const char* title,
                                          vantory::string_buffer* out);
// Installs the host's dialog; with none installed every dialog is a cancel.
UTF8API_API void utf8api_set_dialog_handler(utf8api_dialog_handler handler, void* context);

}
