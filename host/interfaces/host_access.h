#pragma once
// The component's access to its host: the registry the entry export was given, the services
// the component keeps, the module names the host handed over, and the two host calls made on
// its behalf. The component's own state, not part of the binary contract.
#include "host/interfaces/file_system_service.h"
#include "host/interfaces/host_api.h"
#include "host/interfaces/message_service.h"
#include "host/interfaces/playlist_service.h"

namespace vantory {

// The registry the component was given, or null before the entry export was called.
host_api* current_host();
void set_current_host(host_api* host);

// The kept `playlist_service` and `track_handle_service` (service 0, created on first use and
// kept for the library's life); null when the host has none.
playlist_service* get_playlist_service();
track_handle_service* get_track_handle_service();
// Gives back the kept references; the next use creates them anew (for unloading and tests).
void release_kept_services();

// Answers a file object open for writing (`file_object::mode_write`) at `path`, or null. Walks
// every `file_system_service`: the first that canonicalizes the path gives the canonical form,
// the first that claims it creates and opens the file. `opened_as`, when given, receives the
// path the file was opened under.
file_object* open_for_writing(const char* path, string_buffer* opened_as = nullptr);

// Shows `text` as an error (`message_service::severity_error`) from the component, through a
// `message_service` made for this message. Does nothing when the host has no message service.
void show_error(const char* text);

// The component's module path and file name as the host handed them over; empty until then.
const char* component_path();
const char* component_file_name();
void set_module_path(const char* path, const char* file_name);

}  // namespace vantory
