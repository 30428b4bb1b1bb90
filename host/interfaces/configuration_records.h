#pragma once
// Configuration records, as the host stores a component's configuration: a run of records,
// each a 32-bit little-endian name length, the name's bytes (UTF-8, no terminator), a 32-bit
// little-endian data size and the data's bytes. Part of the SDK, for every component.
#include <cstdint>

#include "vantory/host/interfaces/client_interface.h"

namespace vantory {

struct configuration_record {
    const char* name;      // not NUL-terminated
    uint32_t name_length;
    const uint8_t* data;
    uint32_t data_size;
};

// Walks the records of a blob from its start without reading past its end.
class configuration_reader {
public:
    configuration_reader(const void* data, uint32_t size);

    // Reads the next record into `record` and answers true; answers false at the end (4 bytes
    // or fewer remain) or at the first record whose name length, name, data size or data does
    // not fit in what remains, and from then on.
    bool next(configuration_record& record);

private:
    const uint8_t* position_;
    uint32_t remaining_;
};

// Writes one record named `name` holding the `data_size` bytes of `data` through `out`.
void write_configuration_record(config_writer& out, const char* name, const void* data, uint32_t data_size);

}  // namespace vantory
