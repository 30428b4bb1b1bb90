/*
 * Collects the field names that title-format scripts read and turns each one that neither the
 * reference nor a playlist entry has into a warning. The known names come from the reference's own
 * syntax column, so a field added there is accepted here too. A name that fails both lookups is
 * measured against every known name by edit distance, and the closest one within a limit is
 * suggested.
 */
#include "cli/unknown_fields.h"

#include <algorithm>
#include <string_view>

#include "cli/title_format_reference.h"

namespace vantory::cli {

namespace {

// The field names the reference lists ("artist", "album artist", "_length").
std::vector<std::string> known_field_names() {
    std::vector<std::string> names;
    for (const reference_section& section : fields_reference()) {
        for (const reference_item& item : section.items) {
            const std::string_view syntax = item.syntax;
            // Items not wrapped in percent signs, such as functions, are skipped, as is a bare
            // "%%", which holds no name.
            if (syntax.size() > 2 && syntax.front() == '%' && syntax.back() == '%') {
                names.emplace_back(syntax.substr(1, syntax.size() - 2));
            }
        }
    }
    return names;
}

// The edit distance between `a` and `b` in bytes: insertions, deletions and substitutions.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    // One row serves the whole table: before round i, row[j] is the distance from the first i-1
    // bytes of `a` to the first j of `b`.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten, since the next column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// False for an empty playlist, so then the reference alone decides.
bool any_entry_has(const player::compact_playlist& entries, const std::string& name) {
    std::string scratch;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries.view(index, scratch).find_field(name)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> unknown_field_warnings(const std::vector<const player::title_format_script*>& scripts,
                                                const player::compact_playlist& entries) {
    const std::vector<std::string> known = known_field_names();
    std::vector<std::string> warned;
    std::vector<std::string> warnings;
    for (const player::title_format_script* script : scripts) {
        for (const std::string& name : script->field_names()) {
            if (std::find(known.begin(), known.end(), name) != known.end()) continue;
            if (std::find(warned.begin(), warned.end(), name) != warned.end()) continue;
            // Comes last because it may walk the whole playlist.
            if (any_entry_has(entries, name)) continue;
            warned.push_back(name);
            // A slip is a letter or two (two for a swap), at most a third of a long name, and
            // never the whole name.
            const std::size_t most = std::min(std::max<std::size_t>(2, name.size() / 3), name.size() - 1);
            const std::string* nearest = nullptr;
            std::size_t best = most + 1;
            for (const std::string& candidate : known) {
                const std::size_t distance = edit_distance(name, candidate);
                // On a tie the name listed first in the reference stays.
                if (distance < best) {
                    best = distance;
                    nearest = &candidate;
                }
            }
            warnings.push_back("%" + name + "%: no such field" +
                               (nearest ? "; did you mean %" + *nearest + "%?" : " (vantory help fields lists them)"));
        }
    }
    return warnings;
}

}  // namespace vantory::cli
