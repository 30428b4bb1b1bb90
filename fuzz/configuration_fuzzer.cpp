// The component's client interface reading any configuration blob, and the record walk under
// it checked against the record layout.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_property.h"
#include "host/interfaces/client_interface.h"
#include "host/component/configuration.h"
#include "host/interfaces/entry_export.h"

namespace vantory::fuzz {
namespace {

class counting_writer final : public config_writer {
public:
    void write(const void*, uint32_t length) override { bytes += length; }
    uint64_t bytes = 0;
};

uint64_t little_endian_32(const uint8_t* bytes) {
    return uint64_t(bytes[0]) | uint64_t(bytes[1]) << 8 | uint64_t(bytes[2]) << 16 | uint64_t(bytes[3]) << 24;
}

// Walks the records of `blob` and checks that each lies where the layout puts it, that the
// walk stops only where no whole record is left, and that it stays stopped.
void check_records(const uint8_t* blob, uint64_t size) {
    configuration_reader reader(blob, uint32_t(size));
    configuration_record record;
    uint64_t at = 0;  // where the next record begins, in 64 bits so that nothing wraps
    while (reader.next(record)) {
        VANTORY_FUZZ_REQUIRE(size - at > 4);
        const uint64_t name_length = little_endian_32(blob + at);
        VANTORY_FUZZ_REQUIRE(record.name_length == name_length);
        VANTORY_FUZZ_REQUIRE(at + 8 + name_length <= size);
        VANTORY_FUZZ_REQUIRE(reinterpret_cast<const uint8_t*>(record.name) == blob + at + 4);
        const uint64_t data_size = little_endian_32(blob + at + 4 + name_length);
        VANTORY_FUZZ_REQUIRE(record.data_size == data_size);
        VANTORY_FUZZ_REQUIRE(record.data == blob + at + 8 + name_length);
        at += 8 + name_length + data_size;
        VANTORY_FUZZ_REQUIRE(at <= size);
    }
    const uint64_t rest = size - at;
    if (rest > 4) {
        const uint64_t name_length = little_endian_32(blob + at);
        const bool name_fits = 8 + name_length <= rest;
        VANTORY_FUZZ_REQUIRE(!name_fits || 8 + name_length + little_endian_32(blob + at + 4 + name_length) > rest);
    }
    VANTORY_FUZZ_REQUIRE(!reader.next(record));
}

}  // namespace
}  // namespace vantory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Storage of exactly the blob's size: a read past its end is a finding.
    const std::vector<uint8_t> blob(data, data + size);
    vantory::client_interface* client = ambrel_get_interface(nullptr, 0);
    VANTORY_FUZZ_REQUIRE(client != nullptr);
    client->read_configuration(blob.data(), uint32_t(blob.size()));
    vantory::fuzz::counting_writer writer;
    client->write_configuration(writer);
    VANTORY_FUZZ_REQUIRE(writer.bytes == 0);  // no variable, so reading changed nothing to write
    vantory::fuzz::check_records(blob.data(), blob.size());
    return 0;
}
