#pragma once
// Typed lookup in a host's service registry.
#include <cstdint>

#include "vantory/host/interfaces/host_api.h"

namespace vantory {

// Answers the n-th service of class `Service::id` that `host` knows, holding the new reference
// it made, or an empty holder past the last. `Service` is an interface with a class id.
template <class Service>
service_holder<Service> create_service(host_api& host, int32_t n = 0) {
    return service_holder<Service>(static_cast<Service*>(host.create_service(Service::id, n)));
}

}  // namespace vantory
