#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/component/configuration.h"

namespace vantory {
namespace {

// A 32-bit little-endian field.
std::string u32(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char((value >> shift) & 0xFF));
    return bytes;
}

std::string record(const std::string& name, const std::string& data) {
    return u32(uint32_t(name.size())) + name + u32(uint32_t(data.size())) + data;
}

using records = std::vector<std::pair<std::string, std::string>>;

// Keeps the bytes the component writes.
class byte_sink final : public config_writer {
public:
    void write(const void* data, uint32_t length) override { bytes.append(static_cast<const char*>(data), length); }
    std::string bytes;
};

// Reads a blob held in storage of exactly its size, so a read past the end is a sanitizer error.
records read_all(const std::string& blob) {
    const std::vector<uint8_t> storage(blob.begin(), blob.end());
    configuration_reader reader(storage.data(), uint32_t(storage.size()));
    records seen;
    configuration_record next;
    while (reader.next(next)) {
        seen.emplace_back(std::string(next.name, next.name_length),
                          std::string(reinterpret_cast<const char*>(next.data), next.data_size));
    }
    EXPECT_FALSE(reader.next(next)) << "the walk goes on after it stopped";
    // No record names a variable of the component: reading the blob leaves nothing to write.
    read_configuration(storage.data(), uint32_t(storage.size()));
    byte_sink written;
    write_configuration(written);
    EXPECT_EQ(written.bytes, "") << "reading the blob changed what the component writes";
    return seen;
}

TEST(configuration_reader_test, reads_whole_records_and_stops_at_one_that_does_not_fit) {
    const std::string volume("\x07\x00", 2);
    const std::string whole = record("volume", volume);
    const struct {
        const char* what;
        std::string blob;
        records expected;
    } rows[] = {
        {"empty", "", {}},
        {"four bytes", u32(0), {}},
        {"one record", whole, {{"volume", volume}}},
        {"empty name and data", record("", "") + record("n", ""), {{"", ""}, {"n", ""}}},
        {"four bytes after a record", whole + u32(9), {{"volume", volume}}},
        {"name past the end", u32(10) + "abc", {}},
        {"size field cut", u32(1) + "n" + "\x02\x00", {}},
        {"data past the end", whole + u32(1) + "n" + u32(5) + "ab", {{"volume", volume}}},
        {"name length 2^32 - 1", u32(0xFFFFFFFFu) + "abcdefgh", {}},
        {"name length that wraps with the size field", u32(0xFFFFFFFCu) + "abcdefgh", {}},
        {"data size 2^32 - 1", u32(1) + "n" + u32(0xFFFFFFFFu) + "zz", {}},
        {"data size that wraps with the position", u32(1) + "n" + u32(0xFFFFFFF8u) + "zzzzzzzzzz", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(read_all(row.blob), row.expected);
    }
}

TEST(configuration_reader_test, no_data_is_an_empty_blob_whatever_its_size) {
    configuration_reader reader(nullptr, 64);
    configuration_record record;
    EXPECT_FALSE(reader.next(record));
}

}  // namespace
}  // namespace vantory
