/*
 * Turns a location as written into a URL or a cleaned local path, using a base that is itself a
 * URL or a folder. resolve_location picks the route: text with a scheme stays as it is, except
 * `file:` URLs, which are decoded into local paths; relative text is merged into the base URL if
 * there is one; the rest is resolved as a local path. base_from_location uses the same route to
 * make the base for later locations. Most of the work is on text alone, but backslashes and folder
 * names can make it ask the file system, so those answers depend on what exists at that moment.
 */
#include "player/readers/location.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "player/readers/text_lines.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr bool native_windows = true;
#else
constexpr bool native_windows = false;
#endif

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_separator(char c) { return c == '/' || c == '\\'; }

// A bare `C:` counts, but `C:song` does not: the colon must end the text or have a separator after
// it.
bool has_drive(std::string_view text) {
    return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':' &&
           (text.size() == 2 || is_separator(text[2]));
}

// `C:\`, `C:/` or `\\server`; on Windows itself also `//server`.
bool is_windows_absolute(std::string_view text) {
    if (text.size() >= 3 && has_drive(text)) return true;
    if (text.size() >= 3 && text[0] == '\\' && text[1] == '\\' && !is_separator(text[2])) return true;
    // Elsewhere `//server` is a POSIX path with a doubled slash, which clean_path folds into one.
    return native_windows && text.size() >= 3 && is_separator(text[0]) && is_separator(text[1]) &&
           !is_separator(text[2]);
}

std::string with_forward_slashes(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

bool exists_literally(const std::string& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a link whose target is missing still counts as
    // existing. A failed query counts as not existing.
    return fs::exists(fs::symlink_status(fs::u8path(path), error));
}

bool is_existing_folder(const std::string& path) {
    std::error_code error;
    return fs::is_directory(fs::status(fs::u8path(path), error));
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes %XX escapes; a `%` that starts no escape stays as it is. Answers false on `%00`,
// which would cut the path short wherever it is handed on as a C string.
bool percent_decode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '%' && index + 2 < text.size()) {
            const int high = hex_value(text[index + 1]);
            const int low = hex_value(text[index + 2]);
            if (high >= 0 && low >= 0) {
                const int value = high * 16 + low;
                if (value == 0) return false;
                out.push_back(static_cast<char>(value));
                // The loop's own step passes the third character: `%20` gives 2 * 16 + 0 = 32, a
                // space, and the walk goes on after the `0`.
                index += 2;
                continue;
            }
        }
        out.push_back(text[index]);
    }
    return true;
}

// Answers whether clean_path would answer the absolute POSIX path `path` as it is: no empty,
// `.` or `..` segment, no separator at the end.
bool is_clean_posix_path(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    if (path.size() == 1) return true;
    // One walk over the bytes: segments are short, so looking for each `/` apart costs more.
    std::size_t start = 1;
    // `at` runs one past the last byte so that the last segment is checked too; in "/a/" that
    // segment has length 0 and the answer is false. Testing for length 0 first also keeps
    // path[start] from being read past the end.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::size_t length = at - start;
        if (length == 0 || (path[start] == '.' && (length == 1 || (length == 2 && path[start + 1] == '.')))) {
            return false;
        }
        start = at + 1;
    }
    return true;
}

// A local path, absolute or relative to a local folder, with the backslash rule applied.
std::string resolve_local_path(std::string_view text, const std::string& folder) {
    // `text` must not be empty, since front() is called on it below; both callers see to that.
    if (is_windows_absolute(text)) return clean_path(with_forward_slashes(text), true);
    std::string candidate;
    if (text.front() == '/') {
        candidate.assign(text);
    } else {
        candidate.reserve(folder.size() + 1 + text.size());
        candidate.append(folder);
        if (candidate.empty() || candidate.back() != '/') candidate.push_back('/');
        candidate.append(text);
    }
    // The drive may come from the folder, as for "a.mp3" in "C:/music". has_drive takes either
    // separator, so the answer still holds once backslashes are replaced.
    const bool windows_style = native_windows || has_drive(candidate);
    // Outside Windows a backslash can be part of a file name, so a path that exists as written is
    // kept. Otherwise "cd1\a.mp3" in "/m" becomes "/m/cd1/a.mp3".
    if (candidate.find('\\') != std::string::npos && (native_windows || !exists_literally(candidate))) {
        candidate = with_forward_slashes(candidate);
    }
    // Most paths are clean already; cleaning them would only copy them.
    if (!windows_style && is_clean_posix_path(candidate)) return candidate;
    return clean_path(candidate, windows_style);
}

// Replaces the last path segment of `base` by `relative`, as a browser does for a link.
std::string merge_url(std::string_view base, std::string_view relative) {
    // A query or fragment may hold a `/`, which would mislead the search for the last segment.
    base = base.substr(0, std::min(base.find('?'), base.find('#')));
    const std::size_t authority = base.find("://");
    const std::size_t path_start =
        authority == std::string_view::npos ? base.find(':') + 1 : base.find('/', authority + 3);
    std::string prefix(base.substr(0, std::min(path_start, base.size())));
    std::string path = path_start >= base.size() ? std::string("/") : std::string(base.substr(path_start));
    path.erase(path.rfind('/') + 1);
    path.append(with_forward_slashes(relative));
    // clean_path drops a slash at the end, but in a URL it matters: a later merge keeps the last
    // segment when a slash follows it and replaces it when none does.
    const bool trailing_slash = path.back() == '/';
    std::string cleaned = clean_path(path);
    if (trailing_slash && cleaned.back() != '/') cleaned.push_back('/');
    return prefix + cleaned;
}

// `file:` URLs answer the local path they name, percent-decoded; other hosts stay URLs.
resolved_location resolve_file_url(std::string_view written) {
    resolved_location result;
    std::string_view rest = written.substr(5);  // after "file:"
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t host_end = rest.find('/');
        const std::string_view host = rest.substr(0, host_end);
        if (!host.empty() && !equal_no_case(host, "localhost")) {
            result.ok = true;
            result.is_url = true;
            result.resolved.assign(written);
            return result;
        }
        // With no `/` after the host nothing is left, which the next check reports as a problem.
        rest = host_end == std::string_view::npos ? std::string_view() : rest.substr(host_end);
    }
    if (rest.empty() || rest.front() != '/') {
        result.problem = "the file URL names no absolute path";
        return result;
    }
    std::string path;
    // Decoding comes before the drive check, so a drive written `C%3A` is recognised too.
    if (!percent_decode(rest, path)) {
        result.problem = "the file URL holds %00";
        return result;
    }
    // file:///C:/p names the Windows path C:/p.
    const std::string_view after_slash = std::string_view(path).substr(1);
    const std::string_view local = has_drive(after_slash) ? after_slash : std::string_view(path);
    result.ok = true;
    result.resolved = resolve_local_path(local, "/");
    return result;
}

}  // namespace

bool has_url_scheme(std::string_view text) {
    if (text.empty() || !is_ascii_letter(text[0])) return false;
    std::size_t index = 1;
    while (index < text.size()) {
        const char c = text[index];
        if (!(is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')) break;
        ++index;
    }
    // At least two characters must stand before the colon, so that the drive in "C:/p" is not
    // taken for a scheme.
    return index >= 2 && index < text.size() && text[index] == ':';
}

// Works on the text alone: "a/link/.." becomes "a" even where `link` leads to another folder. Only
// `/` separates segments, so callers replace backslashes that are meant as separators first.
std::string clean_path(std::string_view path, bool windows_style) {
    std::string root;
    std::size_t position = 0;
    if (windows_style && has_drive(path)) {
        root.assign(path.substr(0, 2)).push_back('/');
        position = 2;
    } else if (windows_style && path.size() >= 3 && path[0] == '/' && path[1] == '/' && path[2] != '/') {
        // //server/share: both names belong to the root.
        std::size_t end = path.find('/', 2);
        if (end != std::string_view::npos) end = path.find('/', end + 1);
        // When no `/` follows the share, `end` is npos and the whole text becomes the root.
        root.assign(path.substr(0, end));
        position = root.size();
    } else if (!path.empty() && path[0] == '/') {
        root = "/";
    }
    std::vector<std::string_view> segments;
    while (position < path.size()) {
        std::size_t end = path.find('/', position);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(position, end - position);
        position = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") {
            // A `..` takes back the segment before it. With nothing to take back it is dropped
            // below a root and kept in a relative path: "/../a" gives "/a", while "a/../../b"
            // gives "../b".
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
                continue;
            }
            if (!root.empty()) continue;
        }
        segments.push_back(segment);
    }
    std::string out = root;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        // The roots "/" and "C:/" bring their own slash; "//server/share" does not.
        if (!out.empty() && out.back() != '/') out.push_back('/');
        out.append(segments[index]);
    }
    if (out.empty()) out = ".";
    return out;
}

std::string parent_folder(std::string_view path) {
    const std::size_t last = path.rfind('/');
    if (last == std::string_view::npos) return ".";
    if (last == 0) return "/";
    // The slash stays, so the parent of "C:/a.mp3" is "C:/": is_windows_absolute does not accept a
    // bare `C:`.
    if (last == 2 && has_drive(path)) return std::string(path.substr(0, 3));
    return std::string(path.substr(0, last));
}

std::string absolute_clean_path(std::string_view path) {
    // Backslashes are replaced only on Windows, as elsewhere they may belong to a name.
    const std::string text = native_windows ? with_forward_slashes(path) : std::string(path);
    if (!text.empty() && (text.front() == '/' || is_windows_absolute(text))) {
        return clean_path(text, native_windows || has_drive(text));
    }
    std::error_code error;
    std::string folder = fs::current_path(error).u8string();
    if (native_windows) folder = with_forward_slashes(folder);
    return clean_path(folder + "/" + text, native_windows);
}

resolved_location resolve_location(std::string_view written, const location_base& base) {
    resolved_location result;
    if (written.empty()) {
        result.problem = "empty location";
        return result;
    }
    if (has_url_scheme(written)) {
        if (starts_with_no_case(written, "file:")) return resolve_file_url(written);
        result.ok = true;
        result.is_url = true;
        result.resolved.assign(written);
        return result;
    }
    result.ok = true;
    // A path that starts with `/` is local even when the base is a URL.
    const bool relative = !(written.front() == '/' || is_windows_absolute(written));
    if (relative && !base.url.empty()) {
        result.is_url = true;
        result.resolved = merge_url(base.url, written);
        return result;
    }
    result.resolved = resolve_local_path(written, base.folder);
    return result;
}

location_base base_from_location(std::string_view written, const location_base& outer) {
    const resolved_location place = resolve_location(written, outer);
    // A location that cannot be resolved leaves the outer base in force.
    if (!place.ok) return outer;
    location_base base;
    if (place.is_url) {
        // The URL is kept whole; merge_url cuts off its last segment when a relative location is
        // resolved.
        base.url = place.resolved;
        return base;
    }
    // The separator is looked for in `written` because cleaning has removed it from the resolved
    // path. "/music/" thus names a folder even if it does not exist, while for a file
    // "/lists/a.m3u" the base is "/lists". `written` is not empty here, as resolve_location
    // refuses empty text.
    const bool names_folder = is_separator(written.back()) || is_existing_folder(place.resolved);
    base.folder = names_folder ? place.resolved : parent_folder(place.resolved);
    return base;
}

}  // namespace vantory::player
