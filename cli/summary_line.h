#pragma once
// The line that says, on a terminal, what an export did:
//   Wrote 2,000 entries to playlist.html (HTML, 123 KiB)
#include <cstdint>
#include <optional>
#include <string>

namespace vantory::cli {

// 1234567 as "1,234,567".
std::string with_thousands(std::uint64_t number);

// A size for people: "512 B", "1.5 KiB", "123 KiB", "4.2 MiB", "1.0 GiB".
std::string describe_size(std::uint64_t bytes);

// The summary line without a line end. `target` is the path written, or "-" for standard
// output; `bytes` its size when known.
std::string summary_line(std::uint64_t entries, const std::string& target, const std::string& format,
                         std::optional<std::uint64_t> bytes);

}  // namespace vantory::cli
