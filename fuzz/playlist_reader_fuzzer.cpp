// One playlist reader, found by its descriptor's name (VANTORY_FUZZ_READER), on any bytes in
// memory, named with one of its suffixes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_property.h"
#include "player/files/location.h"
#include "player/readers/reader_registry.h"
#include "player/text/text_decoding.h"

namespace vantory::fuzz {
namespace {

using namespace vantory::player;

const playlist_reader& reader_under_test() {
    static const playlist_reader* const found = [] {
        for (const playlist_reader* reader : playlist_readers()) {
            if (reader->name == VANTORY_FUZZ_READER) return reader;
        }
        return static_cast<const playlist_reader*>(nullptr);
    }();
    VANTORY_FUZZ_REQUIRE(found != nullptr);
    return *found;
}

std::vector<std::string_view> suffixes_of(std::string_view list) {
    std::vector<std::string_view> suffixes;
    while (!list.empty()) {
        const std::size_t space = list.find(' ');
        suffixes.push_back(list.substr(0, space));
        list.remove_prefix(space == std::string_view::npos ? list.size() : space + 1);
    }
    return suffixes;
}

bool is_clean_absolute(const std::string& path) {
    const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '/';
    if (!drive && (path.empty() || path[0] != '/')) return false;
    return clean_path(path, false) == path || clean_path(path, true) == path;
}

// A URL (a scheme of two or more characters, then a colon), or an absolute path with nothing
// left to clean.
bool names_a_place(const std::string& resolved) {
    if (is_local_path(resolved)) return is_clean_absolute(resolved);
    const std::size_t colon = resolved.find(':');
    return colon != std::string::npos && colon >= 2;
}

bool is_text(const std::string& text) {
    return is_valid_utf8(text) && text.find('\0') == std::string::npos;
}

void check_entry(const read_entry& read) {
    const playlist_entry& entry = read.entry;
    VANTORY_FUZZ_REQUIRE(read.line >= 1);
    VANTORY_FUZZ_REQUIRE(!entry.location.empty() && is_text(entry.location));
    VANTORY_FUZZ_REQUIRE(names_a_place(entry.resolved));
    for (const auto& [name, value] : entry.fields) {
        VANTORY_FUZZ_REQUIRE(!name.empty());
        VANTORY_FUZZ_REQUIRE(is_text(value));
    }
    VANTORY_FUZZ_REQUIRE(std::isnan(entry.length) || (std::isfinite(entry.length) && entry.length > 0));
}

struct reading {
    bool read = false;
    std::vector<read_entry> entries;
    diagnostics report;
};

reading read_bytes(const playlist_reader& reader, const reader_input& input) {
    reading result;
    result.read = reader.read(input, result.entries, result.report);
    return result;
}

bool same_entries(const std::vector<read_entry>& a, const std::vector<read_entry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t index = 0; index < a.size(); ++index) {
        const playlist_entry& x = a[index].entry;
        const playlist_entry& y = b[index].entry;
        const bool same_length = (std::isnan(x.length) && std::isnan(y.length)) || x.length == y.length;
        if (a[index].line != b[index].line || x.location != y.location || x.resolved != y.resolved ||
            x.fields != y.fields || !same_length) {
            return false;
        }
    }
    return true;
}

void check(const std::string& bytes, std::size_t suffix_choice) {
    const playlist_reader& reader = reader_under_test();
    const std::vector<std::string_view> suffixes = suffixes_of(reader.suffixes);
    VANTORY_FUZZ_REQUIRE(!suffixes.empty());
    // A folder that does not exist, so that no location names a real file by chance.
    const std::string path =
        "/nonexistent-vantory-fuzz/lists/fuzzed" + std::string(suffixes[suffix_choice % suffixes.size()]);
    const std::string name = "fuzzed playlist";
    const reader_input input{name, path, bytes};

    const reading first = read_bytes(reader, input);
    VANTORY_FUZZ_REQUIRE(first.read || first.report.has_errors());
    for (const diagnostic& said : first.report.items()) {
        VANTORY_FUZZ_REQUIRE(said.text.compare(0, name.size(), name) == 0);
    }
    for (const read_entry& read : first.entries) check_entry(read);

    const reading second = read_bytes(reader, input);
    VANTORY_FUZZ_REQUIRE(second.read == first.read);
    VANTORY_FUZZ_REQUIRE(same_entries(first.entries, second.entries));
    VANTORY_FUZZ_REQUIRE(second.report.items().size() == first.report.items().size());
}

}  // namespace
}  // namespace vantory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file's bytes come first and whole, so that a seed can be a plain playlist; the last
    // byte, when there is one, also picks the suffix the file is named with.
    const std::size_t suffix_choice = size ? data[size - 1] : 0;
    vantory::fuzz::check(std::string(reinterpret_cast<const char*>(data), size), suffix_choice);
    return 0;
}
