/*
 * Turns a filter text such as "Playlists|*.m3u;*.pls" into labelled lists of patterns, and answers
 * questions about file names from them. Patterns are kept as written; extensions are worked out
 * from them at each call. Paths are judged by their text alone, without looking at the disk.
 */
#include "player/services/file_types.h"

#include "player/text/text_lines.h"

namespace vantory::player {

namespace {

// Keeps empty parts, so "a||b" gives "a", "" and "b": parse_file_types relies on this to keep
// labels and patterns paired.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

std::string_view file_name_of(std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::vector<file_type> parse_file_types(std::string_view filter) {
    std::vector<file_type> types;
    if (filter.empty()) return types;
    const std::vector<std::string_view> items = split(filter, '|');
    // Steps by label and pattern list; a last label with no list after it is dropped.
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        file_type type{std::string(items[i]), {}};
        for (const std::string_view pattern : split(items[i + 1], ';')) {
            if (!pattern.empty()) type.patterns.emplace_back(pattern);
        }
        if (!type.patterns.empty()) types.push_back(std::move(type));
    }
    return types;
}

std::vector<std::string> extensions_of(const file_type& type) {
    std::vector<std::string> extensions;
    for (const std::string& pattern : type.patterns) {
        // Only a plain "*.x" names an extension: "*.tar.gz" gives ".tar.gz", while "*.*" and
        // "*.m3?" give none. The search starts at 1 to pass the leading star.
        if (pattern.size() > 2 && pattern.compare(0, 2, "*.") == 0 && pattern.find_first_of("*?", 1) == std::string::npos) {
            extensions.push_back(pattern.substr(1));
        }
    }
    return extensions;
}

bool has_extension_of(const file_type& type, std::string_view path) {
    const std::string_view name = file_name_of(path);
    for (const std::string& extension : extensions_of(type)) {
        // The name must be longer than the extension, so a file called just ".pls" does not match
        // "*.pls".
        if (name.size() > extension.size() && equal_no_case(name.substr(name.size() - extension.size()), extension)) {
            return true;
        }
    }
    return false;
}

bool has_any_extension(std::string_view path) {
    const std::string_view name = file_name_of(path);
    const std::size_t dot = name.rfind('.');
    // Something must stand on both sides of the last dot: "a.b" passes, ".m3u" and "song." do not.
    return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
}

std::string describe_file_type(const file_type& type) {
    std::string described = type.label + " (";
    for (std::size_t i = 0; i < type.patterns.size(); ++i) described += (i ? ", " : "") + type.patterns[i];
    return described + ")";
}

}  // namespace vantory::player
