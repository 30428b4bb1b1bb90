#pragma once
// The component's client interface: `client_version`, its service list, its (empty) configuration
// and the module names the host hands over.
#include <cstdint>

#include "host/interfaces/client_interface.h"

namespace vantory {

// One static object of the library (see component_entry.cpp). Never throws.
class component_client final : public client_interface {
public:
    // `factories`, the component's registration table, must outlive the client.
    constexpr explicit component_client(const factory_list& factories) : factories_(&factories) {}
    ~component_client() = default;

    // Answers `client_version`.
    int32_t get_client_version() override;
    // Answers the head of the registration table's list: the version record's factory.
    service_factory* get_factory_list() override;
    // Writes nothing: the component has no configuration variable.
    void write_configuration(config_writer& out) override;
    // Walks the records and skips them all.
    void read_configuration(const void* data, uint32_t size) override;
    // Does nothing.
    void notify() override;
    // Copies both texts to `component_path` and `component_file_name`.
    void set_module_path(const char* path, const char* file_name) override;
    // Keeps the flag; the component does not read it.
    void set_init_flag(uint8_t flag) override;

private:
    const factory_list* factories_;
    uint8_t init_flag_ = 0;
};

}  // namespace vantory
