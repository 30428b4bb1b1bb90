#include "export/find_output_format.h"

#include "host/interfaces/host_access.h"
#include "host/interfaces/service_lookup.h"

namespace vantory {

output_format* find_output_format(int32_t n) {
    host_api* host = current_host();
    if (!host || n < 0) return nullptr;
    service_holder<output_format> found = create_service<output_format>(*host, 0);
    for (int32_t index = 0; index < n && found; ++index) {
        found.reset();  // each format passed over goes before the next is made
        found = create_service<output_format>(*host, index + 1);
    }
    return found.detach();
}

}  // namespace vantory
