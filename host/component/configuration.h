#pragma once
// The component's configuration records (host/interfaces/configuration_records.h). The
// component declares no configuration variable, so it writes no record and every record it
// reads is skipped.
#include <cstdint>

#include "host/interfaces/client_interface.h"
#include "host/interfaces/configuration_records.h"

namespace vantory {

// Writes one record per configuration variable: none, so nothing reaches `out`.
void write_configuration(config_writer& out);
// Hands each complete record to the variable of the same name: there is none, so every record
// is skipped and nothing changes.
void read_configuration(const void* data, uint32_t size);

}  // namespace vantory
