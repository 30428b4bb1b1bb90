/*
 * Turns names into native paths and asks the file system whether two lead to one file; a failed
 * conversion or lookup counts as no match.
 */
#include "player/files/file_identity.h"

#include <filesystem>
#include <system_error>

#include "player/files/location.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

std::optional<fs::path> local_path(const std::string& name) {
    const std::string canonical = canonical_local_path(name);
    if (canonical.empty()) return std::nullopt;
    return native_path(canonical);
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
    try {
        const std::optional<fs::path> first = local_path(a);
        const std::optional<fs::path> second = local_path(b);
        if (!first || !second) return false;
        std::error_code error;
        // A failed lookup lands in `error` instead of throwing; the catch is for what the
        // conversions may throw.
        return fs::equivalent(*first, *second, error) && !error;
    } catch (...) {
        return false;
    }
}

std::optional<std::string> input_named_as_output(const std::string& output, const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        // The input is returned as the caller spelled it, not in canonical form.
        if (same_file(output, input)) return input;
    }
    return std::nullopt;
}

}  // namespace vantory::player
