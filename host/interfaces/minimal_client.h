#pragma once
// The client interface of a component that only registers services: it answers the list of
// its registration table and keeps no configuration and no module names. A component that
// adds an output format defines its table and one of these, and answers it from its entry
// export.
#include "vantory/host/interfaces/client_interface.h"

namespace vantory {

class minimal_client final : public client_interface {
public:
    // `factories` must outlive the client (both are the component's static objects).
    explicit minimal_client(const factory_list& factories, int32_t version = client_version)
        : factories_(factories), version_(version) {}
    ~minimal_client() = default;

    int32_t get_client_version() override { return version_; }
    service_factory* get_factory_list() override { return factories_.head(); }
    void write_configuration(config_writer&) override {}
    void read_configuration(const void*, uint32_t) override {}
    void notify() override {}
    void set_module_path(const char*, const char*) override {}
    void set_init_flag(uint8_t) override {}

private:
    const factory_list& factories_;
    int32_t version_;
};

}  // namespace vantory
