#pragma once
// The client interface of a component that only registers services: it answers its factory
// list and keeps no configuration and no module names. A component that adds an output format
// defines one of these and answers it from its entry export.
#include "host/interfaces/client_interface.h"

namespace vantory {

class minimal_client final : public client_interface {
public:
    explicit minimal_client(int32_t version = client_version) : version_(version) {}
    ~minimal_client() = default;

    int32_t get_client_version() override { return version_; }
    service_factory* get_factory_list() override { return factory_list_head(); }
    void write_configuration(config_writer&) override {}
    void read_configuration(const void*, uint32_t) override {}
    void notify() override {}
    void set_module_path(const char*, const char*) override {}
    void set_init_flag(uint8_t) override {}

private:
    int32_t version_;
};

}  // namespace vantory
