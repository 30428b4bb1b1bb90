/*
 * Takes a component library from a path to registered services, one check after another, and keeps
 * it open until the loader is destroyed. load() gives the open library to a loaded_component at
 * once, so each later early return closes it again. The registry receives closures that share a
 * flag with that object, which lets them outlive the library. Paths and names of loaded components
 * are kept in step with the components and serve to recognise duplicates.
 */
#include "player/components/component_loader.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "host/interfaces/client_interface.h"
#include "host/interfaces/service_factory.h"
#include "host/interfaces/version_record.h"
#include "kit/string_buffer.h"
#include "player/components/trusted_location.h"
#include "player/files/file_identity.h"

#if defined(_WIN32)
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

namespace vantory::player {

namespace {

#if defined(_WIN32)

void* open_library(const std::string& path, std::string& error) {
    // A length of -1 makes the call count and convert the terminator too, so the result includes
    // it.
    const int wide_length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(size_t(wide_length > 0 ? wide_length : 1), L'\0');
    if (wide_length > 0) MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), wide_length);
    HMODULE module = LoadLibraryW(wide.c_str());
    if (!module) error = "Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}

entry_function find_entry(void* library) {
    FARPROC found = GetProcAddress(static_cast<HMODULE>(library), entry_export_name);
    // Through the generic function pointer type, which every function pointer converts to.
    return reinterpret_cast<entry_function>(reinterpret_cast<void (*)()>(found));
}

void close_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

#else

void* open_library(const std::string& path, std::string& error) {
    // RTLD_NOW resolves all undefined functions here, so a missing one fails the load instead of a
    // later call. RTLD_LOCAL keeps the library's symbols from being used to resolve those of
    // libraries loaded afterwards.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : "unknown reason";
    }
    return library;
}

entry_function find_entry(void* library) {
    return reinterpret_cast<entry_function>(dlsym(library, entry_export_name));
}

void close_library(void* library) { dlclose(library); }

#endif

// The module names the host hands over: the library's absolute path and its file name.
struct module_names {
    std::string path;
    std::string file_name;
};

// Works on the text of the path without following links: "/a/./b/../c.so" becomes "/a/c.so" and
// "c.so". If the absolute path cannot be made, the given one is used.
module_names names_of(const std::string& path) {
    const std::filesystem::path given = std::filesystem::u8path(path);
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(given, error);
    if (error) absolute = given;
    return {absolute.lexically_normal().u8string(), given.filename().u8string()};
}

// The name the component's version record gives, or empty when it has none.
std::string component_name(service_factory* head) {
    // Only the first version record in the list counts. The service is created just to ask its
    // name and is released before returning.
    for (service_factory* factory = head; factory; factory = factory->get_next()) {
        if (!same_class(factory->get_class_id(), version_record::id)) continue;
        service_base* service = factory->create();
        if (!service) return {};
        growable_string name;
        static_cast<version_record*>(service)->get_name(name);
        service->release();
        return name.get_text();
    }
    return {};
}

}  // namespace

// One open library; its factories answer null once `alive` is false.
class loaded_component {
public:
    explicit loaded_component(void* library) : library_(library), alive_(std::make_shared<bool>(true)) {}

    // Set by load() once all checks have passed and before the component joins components_, so
    // configure() can use it without a null check.
    client_interface* client = nullptr;
    loaded_component(const loaded_component&) = delete;
    loaded_component& operator=(const loaded_component&) = delete;
    // The flag goes down before the library closes, because the factory objects the closures point
    // to belong to the library.
    ~loaded_component() {
        *alive_ = false;
        close_library(library_);
    }

    void register_factories(registry& services, service_factory* head) {
        for (service_factory* factory = head; factory; factory = factory->get_next()) {
            // The closure holds its own share of the flag, so it can still read it after this
            // component is destroyed; it then answers null without touching `factory`.
            services.add(factory->get_class_id(), [factory, alive = alive_]() -> service_base* {
                return *alive ? factory->create() : nullptr;
            });
        }
    }

private:
    void* library_;
    std::shared_ptr<bool> alive_;
};

component_loader::component_loader(registry& services) : services_(services) {}

// The records are stored as well as handed out, so components loaded later read the same ones.
void component_loader::configure(std::vector<uint8_t> records) {
    configuration_ = std::move(records);
    // An empty vector's data() may be null, so components get a valid pointer with a length of 0
    // instead.
    static const uint8_t no_configuration[1] = {0};
    for (const std::unique_ptr<loaded_component>& component : components_) {
        component->client->read_configuration(configuration_.empty() ? no_configuration : configuration_.data(),
                                              uint32_t(configuration_.size()));
    }
}

// Popping one by one fixes the unloading order, which the vector's own destructor does not
// promise.
component_loader::~component_loader() {
    while (!components_.empty()) components_.pop_back();
}

// The order of the steps matters: opening a library already runs its initialisers, so the
// duplicate and location checks come first. Registration comes last, so a refused component leaves
// nothing in the registry.
load_result component_loader::load(const std::string& path, const std::string& folder) {
    const auto refuse = [&path](load_step step, const std::string& why) {
        return load_result{step, "cannot load the component \"" + path + "\": " + why, {}};
    };
    for (const std::string& loaded : loaded_paths_) {
        if (same_file(path, loaded)) {
            // load_step::none makes this a success to the caller; only the warning tells that
            // nothing new was loaded.
            return load_result{load_step::none, {}, "\"" + path + "\" is the component \"" + loaded + "\", loaded already: it is not loaded again"};
        }
    }

    const trusted_library checked = check_library(path, folder);
    if (!checked.refused.empty()) {
        return refuse(checked.cannot_open ? load_step::open : load_step::untrusted, checked.refused);
    }

    std::string error;
    // The real path that was checked, so that no link can be turned elsewhere in between.
    void* library = open_library(checked.real_path, error);
    if (!library) return refuse(load_step::open, error);
    // From here on the library has an owner, and the returns below close it by destroying
    // `component`.
    auto component = std::make_unique<loaded_component>(library);

    const entry_function entry = find_entry(library);
    if (!entry) return refuse(load_step::symbol, std::string("it has no entry export ") + entry_export_name);

    client_interface* client = entry(&services_, 0);
    if (!client) return refuse(load_step::null_interface, "its entry export answered no client interface");

    // The version is compared before any other call on the client, since the rest of the interface
    // is only known to match for the version the player speaks.
    const int32_t version = client->get_client_version();
    if (version != client_version) {
        return refuse(load_step::version, "it speaks client version " + std::to_string(version) +
                                              ", the player speaks " + std::to_string(client_version));
    }

    // A second copy of a component (another file, another inode) would list all its services
    // twice.
    const std::string name = component_name(client->get_factory_list());
    // Components without a name are never taken for copies of each other; they are still recorded
    // below with an empty name, so that the same index fits both lists.
    if (!name.empty()) {
        for (std::size_t at = 0; at < loaded_names_.size(); ++at) {
            if (loaded_names_[at] == name) {
                return load_result{load_step::none, {}, "\"" + path + "\" is another copy of the component \"" + name +
                                                             "\" of \"" + loaded_paths_[at] + "\": it is not loaded"};
            }
        }
    }

    // The component is told the path it was asked for, made absolute, and not the resolved one
    // that was opened; for a link these differ.
    const module_names names = names_of(path);
    client->set_module_path(names.path.c_str(), names.file_name.c_str());
    static const uint8_t no_configuration[1] = {0};
    // The configuration is handed over before the factories are registered, so no service is
    // created through the registry from an unconfigured component.
    client->read_configuration(configuration_.empty() ? no_configuration : configuration_.data(),
                               uint32_t(configuration_.size()));

    component->client = client;
    component->register_factories(services_, client->get_factory_list());
    components_.push_back(std::move(component));
    loaded_paths_.push_back(path);
    loaded_names_.push_back(name);
    return {};
}

}  // namespace vantory::player
