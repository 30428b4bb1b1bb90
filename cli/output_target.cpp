/*
 * Checks an output path before anything is exported to it: whether it names a folder, and whether
 * a file can be created there. Both checks turn the text into a local path first and make no
 * objection when that comes back empty.
 */
#include "cli/output_target.h"

#include "player/files/file_writer.h"
#include "player/files/location.h"
#include "player/files/path_status.h"

namespace vantory::cli {

namespace {

// A backslash separates only on Windows; elsewhere it can be part of a file name.
bool ends_with_separator(const std::string& text) {
#if defined(_WIN32)
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
#else
    return !text.empty() && text.back() == '/';
#endif
}

}  // namespace

bool names_a_folder(const std::string& output) {
    if (ends_with_separator(output)) return true;
    const std::string path = player::canonical_local_path(output);
    if (path.empty()) return false;
    const std::size_t separator = output.find_last_of("/\\");
    const std::string last = separator == std::string::npos ? output : output.substr(separator + 1);
    // Judged by the text alone, so "new/.." counts as a folder even where "new" does not exist.
    if (last == "." || last == "..") return true;
    return player::examine_path(path).kind == player::path_kind::folder;
}

std::string why_output_cannot_be_written(const std::string& output) {
    const std::string path = player::canonical_local_path(output);
    if (path.empty()) return {};
    const player::path_status status = player::examine_path(path);
    if (status.kind == player::path_kind::unknown) return "cannot create \"" + output + "\": " + status.description;
    // Only a missing or regular file is tried below; a folder passes here, being the business of
    // names_a_folder().
    if (status.kind != player::path_kind::missing && status.kind != player::path_kind::regular) return {};
    player::file_writer writer;
    if (writer.open(player::native_path(path))) {
        // The trial ends here, without putting a file in the target's place.
        writer.discard();
        return {};
    }
    const player::write_failure& failure = writer.failure();
    return "cannot " + std::string(failure.action ? failure.action : "create") + " \"" + output +
           "\": " + failure.error.message();
}

}  // namespace vantory::cli
