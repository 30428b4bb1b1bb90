/*
 * Builds the one line that reports an export: summary_line joins the pieces and leaves the wording
 * of count and size to with_thousands and describe_size.
 */
#include "cli/summary_line.h"

namespace vantory::cli {

std::string with_thousands(std::uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so a comma put in never shifts a place still to come: 1234567 becomes
    // 1234,567, then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string describe_size(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    static const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    // Tenths of the unit, rounded to the nearest.
    std::uint64_t scale = 1024;
    std::size_t unit = 0;
    while (unit + 1 < std::size(units) && bytes >= scale * 1024 - scale / 20) {
        scale *= 1024;
        ++unit;
    }
    const std::uint64_t tenths = (bytes * 10 + scale / 2) / scale;
    // From 10.0 units on the decimal is dropped: 125952 bytes are 1230 tenths of a KiB, hence "123
    // KiB".
    if (tenths >= 100) return std::to_string((tenths + 5) / 10) + " " + units[unit];
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[unit];
}

std::string summary_line(std::uint64_t entries, const std::string& target, const std::string& format,
                         std::optional<std::uint64_t> bytes) {
    std::string line = "Wrote " + with_thousands(entries) + (entries == 1 ? " entry to " : " entries to ");
    line += target == "-" ? "standard output" : target;
    line += " (" + format;
    if (bytes) line += ", " + describe_size(*bytes);
    return line + ")";
}

}  // namespace vantory::cli
