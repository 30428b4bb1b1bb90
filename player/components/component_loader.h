#pragma once
// Loads component libraries the way the host does: open the library, look up its entry
// export, call it with the player's registry, check the client version, hand over the module
// path and file name, hand it the configuration records (none unless set), and register every
// factory of its list
// under its class id, in list order, after the services already registered.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "player/services/registry.h"

namespace vantory::player {

// The step at which a load failed.
enum class load_step {
    none,            // loaded
    open,            // the library could not be opened, or is not a regular file
    untrusted,       // someone besides root and the user could have changed it (trusted_location.h)
    symbol,          // it has no entry export
    version,         // its client version is not the one the player speaks
    null_interface,  // its entry export answered no client interface
};

struct load_result {
    load_step failed = load_step::none;
    std::string message;  // empty when loaded; otherwise names the library and what went wrong
    std::string warning;  // said when loaded, or not loaded again, with something to tell
    explicit operator bool() const { return failed == load_step::none; }
};

class loaded_component;

class component_loader {
public:
    // Components get `services` as their host; it must outlive the loader.
    explicit component_loader(registry& services);
    component_loader(const component_loader&) = delete;
    component_loader& operator=(const component_loader&) = delete;
    // Unloads every component, the last loaded first. Every reference to their services must
    // have been given back; their factories stay registered but answer null from then on. The
    // components' static destructors give back the host references they kept.
    ~component_loader();

    // Loads the library at `path` (UTF-8; a name without a separator is a file in the working
    // folder, never looked up on a search path) once it has passed `check_library`, which is
    // given `folder`, the components folder it was found in, or empty. On failure nothing is
    // registered and the library is closed again. A library already loaded, by this name or
    // another (a link, a hard link), is not loaded again, nor is another copy of a component
    // already loaded (its version record gives the same name): the answer is a success with a
    // warning.
    load_result load(const std::string& path, const std::string& folder = {});

    // How many components are loaded.
    std::size_t size() const { return components_.size(); }

    // The configuration records every component loaded from now on reads, as the host stores
    // them (host/interfaces/configuration_records.h); a component skips the records it does
    // not know. Empty by default.
    void set_configuration(std::vector<uint8_t> records) { configuration_ = std::move(records); }
    // Sets the configuration records and hands them to every component loaded already, as the
    // host does when a setting changes.
    void configure(std::vector<uint8_t> records);

private:
    registry& services_;
    std::vector<uint8_t> configuration_;
    std::vector<std::unique_ptr<loaded_component>> components_;
    std::vector<std::string> loaded_paths_;
    std::vector<std::string> loaded_names_;  // the names in the version records, one per component
};

}  // namespace vantory::player
