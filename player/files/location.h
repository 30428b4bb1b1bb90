#pragma once
// Locations: how a path or URL written on the command line or in a playlist becomes a place.
// The readers, the command line and the local file system all go through here, so one set of
// rules holds everywhere:
//
// - URLs. A text is a URL only when it starts with a known scheme and a colon: `file`, or one
//   of the network schemes players stream from (the list is in location.cpp: http, https, ftp,
//   sftp, smb, mms, rtsp, rtmp, icy, ...). Anything else is a path, even with a colon in it:
//   `notes:v2.html` is a file of that name. Schemes and hosts compare without case; every
//   character rule here is ASCII-only and the same in every locale.
// - Windows paths. `C:\`, `C:/` and `\\server\` start a Windows absolute path (on Windows itself
//   also `//server/`); a drive letter followed by anything else (`C:j.mp3`) is no root.
//   Windows paths are answered with `/` separators.
// - Plain paths are never percent-decoded. A backslash is a separator unless the path with its
//   backslashes names an existing file. `.` and `..` are resolved lexically, never above a root.
// - `file:` URLs are URI references resolved as RFC 3986 section 5.2 says, against the folder
//   they are written from as a `file:` URI. A `file:` URL without `//` or a leading `/`
//   (`file:a%20b.mp3`) is relative to that folder, the RFC's non-strict form. A `file:` URL on
//   this machine (no host, or `localhost`) is percent-decoded into a path; `%00` is refused, and
//   `?` and `#` belong to the file name (writers rarely escape them). A `file:` URL naming
//   another host stays a URL.
// - Where every location is a URI reference (XSPF: `location_base::uri` is set), every location
//   is resolved as an RFC 3986 reference against that base, and any scheme of two or more
//   characters makes it absolute, as the RFC's grammar says; `file:` results are decoded as
//   above. Windows absolute paths are still taken as paths there.
#include <filesystem>
#include <string>
#include <string_view>

namespace vantory::player {

// What relative locations are resolved against.
struct location_base {
    std::string folder;  // a local folder, absolute and clean (see clean_path); used when `uri` is empty
    std::string uri;     // when set, every location is a URI reference resolved against this URI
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

// Answers the base URI that an `xml:base`-like attribute `written` sets, itself resolved
// against the base URI `outer`. As the RFC says, the last segment of a base is replaced by a
// relative location: a base naming a folder ends in `/`.
std::string base_uri_from(std::string_view written, std::string_view outer);

// Answers the `file:` URI of the absolute clean path `path`, percent-encoded: `/a b` gives
// `file:///a%20b`, `C:/x` gives `file:///C:/x`.
std::string file_uri_from_path(std::string_view path);

// Answers `reference` resolved against the absolute URI `base` by RFC 3986 section 5.2, and
// recomposed. `strict` false takes a reference with the base's own scheme as relative (the
// RFC's backward-compatible form: `http:g` against `http://a/b/c` gives `http://a/b/g`).
std::string resolve_uri_reference(std::string_view reference, std::string_view base, bool strict = false);

// Answers whether `text` is a URL: a known scheme (see above) followed by a colon.
bool is_url(std::string_view text);
// Answers whether `text` starts with `file:`, in any case.
bool is_file_url(std::string_view text);
// Answers whether `resolved`, a place resolve_location answered, is a local path, not a URL.
bool is_local_path(std::string_view resolved);

// Answers `path` with empty and `.` segments dropped and `..` resolved lexically; `..` never
// climbs above the root. With `windows_style`, `X:/` and `//server/share` are roots; otherwise
// `/` is the only root. A relative path keeps its leading `..` segments; an empty one is ".".
std::string clean_path(std::string_view path, bool windows_style = false);

// Answers the folder of the absolute clean path `path` (the root answers itself).
std::string parent_folder(std::string_view path);

// Answers `path` (an input from the command line) made absolute against the current folder
// and clean.
std::string absolute_clean_path(std::string_view path);

// The file system's path for the UTF-8 text `utf8`, and the UTF-8 text of `path`.
std::filesystem::path native_path(std::string_view utf8);
std::string utf8_text_of(const std::filesystem::path& path);

// Answers the absolute, lexically clean form of a local path or `file:` URL (relative ones
// against the current folder), or an empty text when it is neither (another URL, or a file URL
// that names another host or does not decode to a path).
std::string canonical_local_path(const std::string& path);
#if defined(_WIN32)
// "\\server\share\..." and "\\?\C:\..." are absolute already. The standard library here does
// not see them so, and would make them relative to the current drive.
bool is_unc_path(const std::string& path);
#endif

}  // namespace vantory::player
