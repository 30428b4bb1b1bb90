/*
 * Turns text that names a file or a stream into a clean local path or a URL. resolve_location
 * picks the route: under a base URI, or for a `file:` URL, the text is split, resolved against the
 * base and handed to place_of, which decides between path and URL; other text is kept as a known
 * URL or joined to the base folder. Local paths from either route pass through resolve_local_path,
 * so drives, backslashes and dot segments are treated alike. No state is kept between calls, but
 * some functions look at the disk or the current folder, so the same text can give different
 * answers.
 */
#include "player/files/location.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "player/text/ascii.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
// A constant tested in ordinary conditions, so the Windows branches that use it are compiled on
// the other systems as well.
constexpr bool native_windows = true;
#else
constexpr bool native_windows = false;
#endif

// The schemes that make a URL, besides `file`: what a file system service or a stream reader
// of a player is expected to claim. Anything else before a colon is part of a file name.
constexpr std::string_view network_schemes[] = {
    "http", "https", "ftp",  "ftps",  "sftp", "smb", "nfs",  "dav",  "davs", "mms",  "mmsh",
    "mmst", "rtsp",  "rtsps", "rtmp", "rtmps", "rtp", "udp", "icy", "icyx",
};

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool has_drive(std::string_view text) {
    // `C:` and `C:/x` have a drive, `C:x` does not. Callers that need a full root also ask for
    // three characters, which makes the third one a separator.
    return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':' &&
           (text.size() == 2 || is_separator(text[2]));
}

// `C:\`, `C:/` or `\\server`; on Windows itself also `//server`.
bool is_windows_absolute(std::string_view text) {
    if (text.size() >= 3 && has_drive(text)) return true;
    // The third character must begin a server name, so three backslashes in a row are not taken
    // for a share.
    if (text.size() >= 3 && text[0] == '\\' && text[1] == '\\' && !is_separator(text[2])) return true;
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
    // The link itself is looked at, so a link whose target is missing still counts as existing.
    return fs::exists(fs::symlink_status(native_path(path), error));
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
        // Both digits must be present: a `%4` at the very end is copied as it stands.
        if (text[index] == '%' && index + 2 < text.size()) {
            const int high = hex_value(text[index + 1]);
            const int low = hex_value(text[index + 2]);
            if (high >= 0 && low >= 0) {
                // For `%20` this is 2 * 16 + 0 = 32, a space. The index then moves past the two
                // digits, and the loop itself steps past the `%`.
                const int value = high * 16 + low;
                if (value == 0) return false;
                out.push_back(static_cast<char>(value));
                index += 2;
                continue;
            }
        }
        out.push_back(text[index]);
    }
    return true;
}

// The length of the scheme `text` starts with (RFC 3986: a letter, then letters, digits, `+`,
// `-` and `.`), when a colon follows it; otherwise 0.
std::size_t scheme_length(std::string_view text) {
    if (text.empty() || !is_ascii_letter(text[0])) return 0;
    std::size_t index = 1;
    while (index < text.size() && (is_ascii_letter(text[index]) || is_ascii_digit(text[index]) ||
                                   text[index] == '+' || text[index] == '-' || text[index] == '.')) {
        ++index;
    }
    // A single letter passes, so `C:x` answers 1. Callers that must tell a drive from a scheme
    // check for that themselves.
    return index < text.size() && text[index] == ':' ? index : 0;
}

// A URI split as RFC 3986 appendix B does; what is absent has its `has_` flag false.
struct uri_parts {
    std::string scheme, authority, path, query, fragment;
    bool has_scheme = false, has_authority = false, has_query = false, has_fragment = false;

    std::string recomposed() const {
        std::string out;
        if (has_scheme) out.append(scheme).push_back(':');
        if (has_authority) out.append("//").append(authority);
        out.append(path);
        if (has_query) out.append("?").append(query);
        if (has_fragment) out.append("#").append(fragment);
        return out;
    }
};

uri_parts split_uri(std::string_view text) {
    uri_parts parts;
    if (const std::size_t length = scheme_length(text)) {
        parts.has_scheme = true;
        parts.scheme.assign(text.substr(0, length));
        text.remove_prefix(length + 1);
    }
    // The fragment has to be cut before the query, because a `?` after the `#` belongs to the
    // fragment: `a#b?c` has the fragment `b?c` and no query.
    const std::size_t hash = text.find('#');
    if (hash != std::string_view::npos) {
        parts.has_fragment = true;
        parts.fragment.assign(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    const std::size_t question = text.find('?');
    if (question != std::string_view::npos) {
        parts.has_query = true;
        parts.query.assign(text.substr(question + 1));
        text = text.substr(0, question);
    }
    if (text.substr(0, 2) == "//") {
        const std::size_t end = text.find('/', 2);
        parts.has_authority = true;
        parts.authority.assign(text.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    parts.path.assign(text);
    return parts;
}

// RFC 3986 section 5.2.4.
std::string remove_dot_segments(std::string_view input) {
    std::string output;
    // Cuts the last slash and what follows it. Without a slash the output becomes empty, so
    // surplus `..` segments have nothing more to remove.
    const auto drop_last_segment = [&output] {
        const std::size_t slash = output.rfind('/');
        output.erase(slash == std::string::npos ? 0 : slash);
    };
    // Each round shortens the input. For `/x/y/../z` the output grows to `/x/y`, the `/../` leaves
    // `/z` to read and drops `/y`, and the result is `/x/z`.
    while (!input.empty()) {
        if (input.substr(0, 3) == "../") {
            input.remove_prefix(3);
        } else if (input.substr(0, 2) == "./") {
            input.remove_prefix(2);
        } else if (input.substr(0, 3) == "/./") {
            // Two of the three characters go; the slash that remains starts the next segment.
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.substr(0, 4) == "/../") {
            input.remove_prefix(3);
            drop_last_segment();
        } else if (input == "/..") {
            // The slash left here is appended in the next round, so `/x/y/..` ends as `/x/` and
            // still names a folder.
            input = "/";
            drop_last_segment();
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // The search starts at 1 so that a leading slash stays with the segment it introduces.
            const std::size_t end = input.find('/', 1);
            const std::size_t length = end == std::string_view::npos ? input.size() : end;
            output.append(input.substr(0, length));
            input.remove_prefix(length);
        }
    }
    return output;
}

// RFC 3986 section 5.2.2 (with 5.2.3's merge).
uri_parts resolve_parts(const uri_parts& reference, const uri_parts& base, bool strict) {
    uri_parts target;
    // When not strict, a reference that repeats the base's scheme is treated as if it had none,
    // and takes its missing parts from the base.
    const bool own_scheme =
        reference.has_scheme && (strict || !base.has_scheme || !equal_no_case(reference.scheme, base.scheme));
    if (own_scheme) {
        target = reference;
        target.path = remove_dot_segments(reference.path);
    } else {
        if (reference.has_authority) {
            target.has_authority = true;
            target.authority = reference.authority;
            target.path = remove_dot_segments(reference.path);
            target.has_query = reference.has_query;
            target.query = reference.query;
        } else {
            // An empty path means the base's own document: its path is kept whole, and its query
            // too unless the reference brings one.
            if (reference.path.empty()) {
                target.path = base.path;
                target.has_query = reference.has_query || base.has_query;
                target.query = reference.has_query ? reference.query : base.query;
            } else {
                if (reference.path.front() == '/') {
                    target.path = remove_dot_segments(reference.path);
                } else if (base.has_authority && base.path.empty()) {
                    target.path = remove_dot_segments("/" + reference.path);
                } else {
                    // What follows the base's last slash is replaced: `/m/list.xspf` and `a.mp3`
                    // give `/m/a.mp3`. A base path without a slash contributes nothing.
                    const std::size_t slash = base.path.rfind('/');
                    const std::string merged =
                        (slash == std::string::npos ? std::string() : base.path.substr(0, slash + 1)) + reference.path;
                    target.path = remove_dot_segments(merged);
                }
                target.has_query = reference.has_query;
                target.query = reference.query;
            }
            target.has_authority = base.has_authority;
            target.authority = base.authority;
        }
        target.has_scheme = base.has_scheme;
        target.scheme = base.scheme;
    }
    // The fragment comes from the reference alone; the base's is not inherited.
    target.has_fragment = reference.has_fragment;
    target.fragment = reference.fragment;
    return target;
}

// Answers whether clean_path would answer the absolute POSIX path `path` as it is: no empty,
// `.` or `..` segment, no separator at the end.
bool is_clean_posix_path(std::string_view path) {
    if (path.empty() || path[0] != '/') return false;
    if (path.size() == 1) return true;
    // One walk over the bytes: segments are short, so looking for each `/` apart costs more.
    std::size_t start = 1;
    // Runs one step past the last byte so that the final segment gets the same check. In `/a/`
    // that segment is empty, and the answer is false.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::size_t length = at - start;
        // The length is tested first, because for an empty segment at the end `start` lies past
        // the text.
        if (length == 0 || (path[start] == '.' && (length == 1 || (length == 2 && path[start + 1] == '.')))) {
            return false;
        }
        start = at + 1;
    }
    return true;
}

// A local path, absolute or relative to a local folder, with the backslash rule applied.
std::string resolve_local_path(std::string_view text, const std::string& folder) {
    // `text` must not be empty, since its first character is read below. Windows absolute paths
    // are cleaned by Windows rules on every system.
    if (is_windows_absolute(text)) return clean_path(with_forward_slashes(text), true);
    std::string candidate;
    if (native_windows && is_separator(text.front())) {
        // Rooted without a drive: on the drive (or share) of the folder it is written from.
        candidate.assign(folder.substr(0, has_drive(folder) ? 2 : 0));
        candidate.append(text);
    } else if (text.front() == '/') {
        candidate.assign(text);
    } else {
        candidate.reserve(folder.size() + 1 + text.size());
        candidate.append(folder);
        // A root folder already ends in a slash: `/` and `a` must give `/a`, not `//a`.
        if (candidate.empty() || candidate.back() != '/') candidate.push_back('/');
        candidate.append(text);
    }
    // Decided on the joined path, so a relative name under the folder `C:/m` follows the drive
    // rules on other systems too.
    const bool windows_style = native_windows || has_drive(candidate);
    // The joined path is looked up, because a relative one would be searched for in the process's
    // current folder. The disk is asked only when there is a backslash, so ordinary paths cost no
    // system call.
    if (candidate.find('\\') != std::string::npos && (native_windows || !exists_literally(candidate))) {
        candidate = with_forward_slashes(candidate);
    }
    // Most paths are clean already; cleaning them would only copy them.
    if (!windows_style && is_clean_posix_path(candidate)) return candidate;
    return clean_path(candidate, windows_style);
}

resolved_location problem(std::string text) {
    resolved_location result;
    result.problem = std::move(text);
    return result;
}

// The text is passed on as it came; the path cleaning does not apply to URLs.
resolved_location url(std::string text) {
    resolved_location result;
    result.ok = true;
    result.is_url = true;
    result.resolved = std::move(text);
    return result;
}

// The place a resolved URI names: a path for a `file:` URI on this machine, else the URL.
resolved_location place_of(const uri_parts& target) {
    if (!equal_no_case(target.scheme, "file")) return url(target.recomposed());
    if (!target.authority.empty() && !equal_no_case(target.authority, "localhost")) return url(target.recomposed());
    // A file name may hold `?` and `#`: they are part of it, not a query or a fragment.
    std::string encoded = target.path;
    if (target.has_query) encoded.append("?").append(target.query);
    if (target.has_fragment) encoded.append("#").append(target.fragment);
    if (encoded.empty() || encoded.front() != '/') return problem("the file URL names no absolute path");
    std::string path;
    if (!percent_decode(encoded, path)) return problem("the file URL holds %00");
    // file:///C:/p names the Windows path C:/p.
    const std::string_view after_slash = std::string_view(path).substr(1);
    const std::string_view local = has_drive(after_slash) ? after_slash : std::string_view(path);
    resolved_location result;
    result.ok = true;
    // Decoding came first, so dots and backslashes written as `%2E` and `%5C` follow the same
    // rules as plain ones.
    result.resolved = resolve_local_path(local, "/");
    return result;
}

resolved_location resolve_reference_location(std::string_view reference, std::string_view base) {
    // Not strict, which is what makes `file:a.mp3` relative to the base folder.
    return place_of(resolve_parts(split_uri(reference), split_uri(base), false));
}

std::string folder_uri(std::string_view folder) {
    std::string uri = file_uri_from_path(folder);
    if (uri.back() != '/') uri.push_back('/');
    return uri;
}

// A reference that starts with one letter and a colon names a drive, not a scheme: `C:\x` and
// `C:/x` are absolute paths, and `C:x` is relative, as in a playlist of plain paths.
bool starts_with_drive_letter(std::string_view text) {
    // Wider than has_drive, which refuses `C:x`.
    return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':';
}

}  // namespace

bool is_url(std::string_view text) {
    const std::size_t length = scheme_length(text);
    // Excludes both a missing scheme (0) and a single letter (1), which is read as a drive.
    if (length < 2) return false;
    const std::string_view scheme = text.substr(0, length);
    if (equal_no_case(scheme, "file")) return true;
    return std::any_of(std::begin(network_schemes), std::end(network_schemes),
                       [scheme](std::string_view known) { return equal_no_case(scheme, known); });
}

bool is_file_url(std::string_view text) { return starts_with_no_case(text, "file:"); }

bool is_local_path(std::string_view resolved) {
    // A bare `C:` is refused: a drive counts only with the separator after it.
    return (!resolved.empty() && resolved.front() == '/') || (resolved.size() >= 3 && has_drive(resolved));
}

std::string file_uri_from_path(std::string_view path) {
    constexpr char hex_digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Without this slash the drive would stand where a URI has its host.
    if (has_drive(path)) uri.push_back('/');
    for (const char c : path) {
        // `%`, `?` and `#` are absent from the list on purpose: left plain, they would be read as
        // an escape or cut the path when the URI is split again.
        const bool plain = is_ascii_letter(c) || is_ascii_digit(c) ||
                           std::string_view("-._~!$&'()*+,;=:@/").find(c) != std::string_view::npos;
        if (plain) {
            uri.push_back(c);
        } else {
            // `char` may be signed, and a negative value would index outside the digit table. A
            // space, 32, gives 32 >> 4 = 2 and 32 & 15 = 0, hence `%20`; text beyond ASCII is
            // escaped byte by byte.
            const auto byte = static_cast<unsigned char>(c);
            uri.push_back('%');
            uri.push_back(hex_digits[byte >> 4]);
            uri.push_back(hex_digits[byte & 15]);
        }
    }
    return uri;
}

std::string resolve_uri_reference(std::string_view reference, std::string_view base, bool strict) {
    return resolve_parts(split_uri(reference), split_uri(base), strict).recomposed();
}

std::string base_uri_from(std::string_view written, std::string_view outer) {
    if (is_windows_absolute(written)) {
        const std::string folder = clean_path(with_forward_slashes(written), true);
        return is_separator(written.back()) ? folder_uri(folder) : file_uri_from_path(folder);
    }
    // The added `./` stops `C:` from being read as a scheme, and vanishes again when dot segments
    // are removed.
    if (starts_with_drive_letter(written)) return resolve_uri_reference("./" + std::string(written), outer);
    return resolve_uri_reference(written, outer);
}

std::string clean_path(std::string_view path, bool windows_style) {
    std::string root;
    std::size_t position = 0;
    if (windows_style && has_drive(path)) {
        root.assign(path.substr(0, 2)).push_back('/');
        // The slash after the drive is read as the end of an empty segment and skipped, so `C:`
        // and `C:/` both give `C:/`.
        position = 2;
    } else if (windows_style && path.size() >= 3 && path[0] == '/' && path[1] == '/' && path[2] != '/') {
        // //server/share: both names belong to the root.
        std::size_t end = path.find('/', 2);
        // For `//server/share/x` the second search stops after `share`, making `//server/share`
        // the root. When no such slash follows, the whole text is the root and no segments remain.
        if (end != std::string_view::npos) end = path.find('/', end + 1);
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
            // A `..` cancels the name before it but not another `..`. So `a/../../b` becomes
            // `../b`.
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
                continue;
            }
            // Under a root there is nothing left to climb, so `/a/../../b` becomes `/b`.
            if (!root.empty()) continue;
        }
        segments.push_back(segment);
    }
    std::string out = root;
    for (std::size_t index = 0; index < segments.size(); ++index) {
        // The roots `/` and `C:/` end in a slash already, but `//server/share` does not.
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
    // The parent of `C:/x` is `C:/` with its slash, because `C:` alone is not an absolute path.
    if (last == 2 && has_drive(path)) return std::string(path.substr(0, 3));
    return std::string(path.substr(0, last));
}

std::string absolute_clean_path(std::string_view path) {
    const std::string text = native_windows ? with_forward_slashes(path) : std::string(path);
    std::error_code error;
    if (!text.empty() && is_windows_absolute(text)) return clean_path(text, native_windows || has_drive(text));
    if (!text.empty() && text.front() == '/') {
        if (!native_windows) return clean_path(text);
        // Rooted without a drive: on the current drive, as Windows opens it.
        return clean_path(with_forward_slashes(utf8_text_of(fs::current_path(error).root_name())) + text, true);
    }
    std::string folder = utf8_text_of(fs::current_path(error));
    if (native_windows) folder = with_forward_slashes(folder);
    // An empty input adds nothing after the slash, so it answers the current folder itself.
    return clean_path(folder + "/" + text, native_windows);
}

resolved_location resolve_location(std::string_view written, const location_base& base) {
    if (written.empty()) return problem("empty location");
    const bool windows_absolute = is_windows_absolute(written);
    // A Windows absolute path must bypass the URI route, where its drive letter would be split off
    // as a scheme.
    if (!base.uri.empty() && !windows_absolute) {
        if (starts_with_drive_letter(written)) return resolve_reference_location("./" + std::string(written), base.uri);
        return resolve_reference_location(written, base.uri);
    }
    if (is_file_url(written)) return resolve_reference_location(written, folder_uri(base.folder));
    if (is_url(written)) return url(std::string(written));
    resolved_location result;
    result.ok = true;
    result.resolved = resolve_local_path(written, base.folder);
    return result;
}

fs::path native_path(std::string_view utf8) {
#if defined(__cpp_char8_t)
    // C++20 deprecates u8path in favour of char8_t input. Either way the bytes are read as UTF-8,
    // whatever the locale.
    return fs::path(reinterpret_cast<const char8_t*>(utf8.data()), reinterpret_cast<const char8_t*>(utf8.data() + utf8.size()));
#else
    return fs::u8path(utf8.begin(), utf8.end());
#endif
}

std::string utf8_text_of(const fs::path& path) {
    const auto text = path.u8string();
    // In C++20 u8string answers a string of char8_t, which does not convert to std::string, so the
    // characters are copied one by one.
    return std::string(text.begin(), text.end());
}

#if defined(_WIN32)
bool is_unc_path(const std::string& path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    return path.size() > 2 && separator(path[0]) && separator(path[1]);
}
#endif

std::string canonical_local_path(const std::string& path) {
    try {
        std::string plain = path;
        if (is_file_url(path)) {
            location_base here;
            // resolve_location expects an absolute, clean folder, so the current one is put in
            // that form first.
            here.folder = absolute_clean_path(".");
            resolved_location place = resolve_location(path, here);
            // A file URL of another host resolves successfully, but as a URL, so `ok` alone is not
            // enough.
            if (!place.ok || place.is_url) return {};
            plain = std::move(place.resolved);
        } else if (is_url(path) || path.empty() || path == "-") {
            // A lone `-` is not taken as a file name here; `./-` is.
            return {};
        }
#if defined(_WIN32)
        if (is_unc_path(plain)) return plain;
#endif
        fs::path native = native_path(plain);
        std::error_code error;
        if (!native.is_absolute()) native = fs::absolute(native, error);
        if (error) return {};
        // Works on the text alone: links are not followed, and the file need not exist.
        return utf8_text_of(native.lexically_normal());
    } catch (...) {
        // A failed conversion or lack of memory looks to the caller like a text that names no
        // local path.
        return {};
    }
}

}  // namespace vantory::player
