#include "export/output_format.h"
#include "host/host_services.h"

namespace vantory {

output_format* find_output_format(int32_t n) {
    host_api* host = current_host();
    if (!host || n < 0) return nullptr;
    service_base* found = host->create_service(output_format::id, 0);
    for (int32_t index = 0; index < n && found; ++index) {
        found->release();
        found = host->create_service(output_format::id, index + 1);
    }
    return static_cast<output_format*>(found);
}

}  // namespace vantory
