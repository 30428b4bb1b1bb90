#pragma once
// The component's configuration records, as the host stores them: a run of records, each a
// 32-bit little-endian name length, the name's bytes (UTF-8, no terminator), a 32-bit
// little-endian data size and the data's bytes. The component declares no configuration
// variable, so it writes no record and every record it reads is skipped.
#include <cstdint>

#include "host/interfaces/client_interface.h"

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

// Writes one record per configuration variable: none, so nothing reaches `out`.
void write_configuration(config_writer& out);
// Hands each complete record to the variable of the same name: there is none, so every record
// is skipped and nothing changes.
void read_configuration(const void* data, uint32_t size);

}  // namespace vantory
