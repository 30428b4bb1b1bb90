#pragma once
// How a location written in a playlist becomes a place: a URL, or an absolute, clean local path.
//
// In this order: a scheme of two or more characters makes a URL; `file:` URLs on this machine
// (`file:///p`, `file://localhost/p`, `file:/p`, `file:///C:/p`) are percent-decoded into paths,
// other URLs stay as they are. `C:\`, `C:/` and `\\server\` start a Windows absolute path, `/` a
// POSIX one; anything else is relative to the base. Plain paths are never percent-decoded.
// A backslash is a separator unless the path with its backslashes names an existing file.
// `.` and `..` are resolved lexically. Windows paths are written with `/` separators.
#include <string>
#include <string_view>

namespace vantory::player {

// What relative locations are resolved against: a local folder, or a URL when `url` is set.
struct location_base {
    std::string folder;  // absolute and clean (see clean_path)
    std::string url;     // the base URL; its last path segment is replaced by the location
};

struct resolved_location {
    bool ok = false;
    bool is_url = false;
    std::string resolved;  // the absolute clean path or the URL, when ok
    std::string problem;   // why the location cannot be used, when not ok
};

// Resolves `written` (already trimmed). Answers not ok for an empty location, a `file:` URL
// holding `%00`, or one that names no path.
resolved_location resolve_location(std::string_view written, const location_base& base);

// Answers the base for locations below an `xml:base`-like attribute `written`, itself resolved
// against `outer`: the folder it names (an existing folder, or one written with a trailing
// separator), else the folder of the file it names, or the URL it names.
location_base base_from_location(std::string_view written, const location_base& outer);

// Answers whether `text` starts with a URL scheme of two or more characters and a colon.
bool has_url_scheme(std::string_view text);

// Answers `path` with empty and `.` segments dropped and `..` resolved lexically; `..` never
// climbs above the root. With `windows_style`, `X:/` and `//server/share` are roots; otherwise
// `/` is the only root. A relative path keeps its leading `..` segments; an empty one is ".".
std::string clean_path(std::string_view path, bool windows_style = false);

// Answers the folder of the absolute clean path `path` (the root answers itself).
std::string parent_folder(std::string_view path);

// Answers `path` (an input from the command line) made absolute against the current folder
// and clean.
std::string absolute_clean_path(std::string_view path);

}  // namespace vantory::player
