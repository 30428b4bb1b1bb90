#include "host/component/configuration.h"

namespace vantory {

void write_configuration(config_writer&) {}

void read_configuration(const void* data, uint32_t size) {
    configuration_reader reader(data, size);
    configuration_record record;
    while (reader.next(record)) {
        // No variable has a name, so the record is skipped.
    }
}

}  // namespace vantory
