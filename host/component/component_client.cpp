/*
 * Answers the host's client calls from the factory table given at construction and, for
 * configuration and module path, by forwarding to free functions of the same names.
 */
#include "host/component/component_client.h"

#include "host/component/configuration.h"
#include "host/interfaces/host_access.h"

namespace vantory {

int32_t component_client::get_client_version() { return client_version; }
service_factory* component_client::get_factory_list() { return factories_->head(); }
// The qualification is needed: the member hides the free function of the same name.
void component_client::write_configuration(config_writer& out) { vantory::write_configuration(out); }
void component_client::read_configuration(const void* data, uint32_t size) {
    vantory::read_configuration(data, size);
}
void component_client::notify() {}
void component_client::set_module_path(const char* path, const char* file_name) {
    vantory::set_module_path(path, file_name);
}
void component_client::set_init_flag(uint8_t flag) { init_flag_ = flag; }

}  // namespace vantory
