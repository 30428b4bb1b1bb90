// The component's static view of its host: the registry, the kept services and the module
// names the host handed over.
#include "host/interfaces/host_access.h"

#include <utility>

#include "host/interfaces/service_lookup.h"

namespace vantory {

namespace {

struct host_context {
    host_api* host = nullptr;
    service_holder<playlist_service> playlist;
    service_holder<track_handle_service> track_handles;
    growable_string path;
    growable_string file_name;
};

host_context& context() {
    // Built on the first call, so it is ready even when another file's static initializer gets
    // here first.
    static host_context state;
    return state;
}

template <class Service>
Service* kept_service(service_holder<Service>& holder) {
    // A failed lookup leaves the holder empty, so the next call asks the host again. A filled
    // holder is answered without looking at the host, so changing the host alone does not replace
    // it.
    if (!holder && context().host) {
        holder = create_service<Service>(*context().host);
    }
    return holder.get();
}

}  // namespace

host_api* current_host() { return context().host; }
void set_current_host(host_api* host) { context().host = host; }

playlist_service* get_playlist_service() { return kept_service(context().playlist); }
track_handle_service* get_track_handle_service() { return kept_service(context().track_handles); }

void release_kept_services() {
    context().playlist.reset();
    context().track_handles.reset();
}

const char* component_path() { return context().path.get_text(); }
const char* component_file_name() { return context().file_name.get_text(); }
void set_module_path(const char* path, const char* file_name) {
    context().path.set(path, -1);
    context().file_name.set(file_name, -1);
}

void show_error(const char* text) {
    host_api* host = current_host();
    if (!host) return;
    service_holder<message_service> messages = create_service<message_service>(*host);
    if (messages) messages->show(message_service::severity_error, text, component_file_name());
}

file_object* open_for_writing(const char* path, string_buffer* opened_as) {
    host_api* host = current_host();
    if (!host) return nullptr;
    growable_string canonical;
    bool canonicalized = false;
    // Keeps the claiming service past the loop that finds it and, being declared before `file`, is
    // destroyed after it.
    service_holder<file_system_service> claimant;
    // First pass: the first service that canonicalizes the path gives its canonical form.
    for (int32_t n = 0;; ++n) {
        service_holder<file_system_service> service = create_service<file_system_service>(*host, n);
        if (!service) break;
        if (service->canonicalize(path, canonical) != 0) {
            canonicalized = true;
            break;
        }
    }
    // No service gave a canonical form, so the path is tried as it came.
    if (!canonicalized) canonical.set(path, -1);
    // Second pass: the first service that claims the canonical path opens it.
    for (int32_t n = 0;; ++n) {
        // Starts again from 0, because the service that claims the path need not be the one that
        // canonicalized it: of three services, 2 may canonicalize and 0 claim.
        service_holder<file_system_service> service = create_service<file_system_service>(*host, n);
        if (!service) return nullptr;
        if (service->claims_path(canonical.get_text()) != 0) {
            claimant = std::move(service);
            break;
        }
    }
    service_holder<file_object> file(claimant->create_file(canonical.get_text()));
    if (!file) return nullptr;
    if (!file->open(canonical.get_text(), file_object::mode_write)) {
        // A failed open has to be abandoned before the holder releases the object on return.
        file->dispose();
        return nullptr;
    }
    // Reached only on success, so a failure leaves the caller's buffer untouched.
    if (opened_as) opened_as->set(canonical.get_text(), canonical.get_length());
    // Hands the reference to the caller; without `detach` the holder would release the open file
    // on return.
    return file.detach();
}

}  // namespace vantory
