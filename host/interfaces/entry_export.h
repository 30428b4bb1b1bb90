#pragma once
// The declaration of a component library's one export. Include it in the file that defines
// the export; hosts look it up by name (`entry_export_name`) and never link against it.
#include <cstdint>
#include <type_traits>

#include "vantory/host/interfaces/client_interface.h"

#if defined(_WIN32)
#  define VANTORY_ENTRY_EXPORT __declspec(dllexport)
#else
#  define VANTORY_ENTRY_EXPORT __attribute__((visibility("default")))
#endif

// Stores `host` and `value` (kept, never read) and answers the library's client interface,
// the same object on every call. A second call stores again.
extern "C" VANTORY_ENTRY_EXPORT vantory::client_interface* ambrel_get_interface(vantory::host_api* host,
                                                                                 uint32_t value);

// Keeps the type of the definition in step with the host's `entry_function`.
static_assert(std::is_same<decltype(&ambrel_get_interface), vantory::entry_function>::value,
              "the entry export has the type hosts call it through");
