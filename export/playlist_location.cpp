#include "export/playlist_location.h"

#include <cstring>

namespace vantory {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// "C:/" or "C:\": a Windows drive's root.
bool starts_with_drive(const char* path, int32_t length) {
    return length >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

bool is_absolute_path(const char* path, int32_t length) {
    return (length > 0 && path[0] == '/') || starts_with_drive(path, length);
}

// The length of the strict UTF-8 sequence at `text` (shortest form, no surrogate, at most
// U+10FFFF) within `length` bytes, or 0 when there is none.
int32_t strict_sequence_length(const char* text, int32_t length) {
    const auto first = static_cast<unsigned char>(text[0]);
    int32_t size = 0;
    uint32_t value = 0;
    if (first < 0x80) return 1;
    if (first >= 0xC2 && first <= 0xDF) {
        size = 2;
        value = first & 0x1F;
    } else if (first >= 0xE0 && first <= 0xEF) {
        size = 3;
        value = first & 0x0F;
    } else if (first >= 0xF0 && first <= 0xF4) {
        size = 4;
        value = first & 0x07;
    } else {
        return 0;
    }
    if (size > length) return 0;
    for (int32_t at = 1; at < size; ++at) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80) return 0;
        value = value << 6 | (next & 0x3F);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[size] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return size;
}

// Appends `text` with every byte outside the unreserved characters and "/" percent-encoded,
// but for the colon of a leading drive ("C:").
void append_uri_encoded(const char* text, int32_t length, string_buffer& out) {
    const char* run = text;
    const char* const end = text + length;
    for (const char* at = text; at < end; ++at) {
        const char c = *at;
        if (is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            continue;
        }
        if (c == ':' && at == text + 1 && starts_with_drive(text, length)) continue;
        out.append(run, int32_t(at - run));
        const auto byte = static_cast<unsigned char>(c);
        const char encoded[3] = {'%', hex_digits[byte >> 4], hex_digits[byte & 15]};
        out.append(encoded, 3);
        run = at + 1;
    }
    out.append(run, int32_t(end - run));
}

// Appends the absolute path as a `file:` URI: "/a b" gives "file:///a%20b", "C:/x" gives
// "file:///C:/x", "//server/share" gives "file://server/share"; a relative path gives
// "file:" and the path, which readers take relative to the playlist.
void append_file_url(const char* path, int32_t length, string_buffer& out) {
    if (length > 1 && path[0] == '/' && path[1] == '/') {
        out.append("file:");
    } else if (length > 0 && path[0] == '/') {
        out.append("file://");
    } else if (starts_with_drive(path, length)) {
        out.append("file:///");
    } else {
        out.append("file:");
    }
    append_uri_encoded(path, length, out);
}

// A URL as it is, but for control bytes, which no URL may hold and which would end a line.
void append_url(const char* url, int32_t length, string_buffer& out) {
    const char* run = url;
    const char* const end = url + length;
    for (const char* at = url; at < end; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte >= 0x20 && byte != 0x7F) continue;
        out.append(run, int32_t(at - run));
        const char encoded[3] = {'%', hex_digits[byte >> 4], hex_digits[byte & 15]};
        out.append(encoded, 3);
        run = at + 1;
    }
    out.append(run, int32_t(end - run));
}

// Appends a path for a playlist line as the system's own players write one: on Windows with
// backslashes ("C:\Music\a.mp3", "\\server\share\a.mp3", "sub\a.mp3"), elsewhere as it is.
void append_native_path(const char* path, int32_t length, string_buffer& out) {
#if defined(_WIN32)
    const char* run = path;
    const char* const end = path + length;
    for (const char* at = path; at < end; ++at) {
        if (*at != '/') continue;
        out.append(run, int32_t(at - run));
        out.append("\\", 1);
        run = at + 1;
    }
    out.append(run, int32_t(end - run));
#else
    out.append(path, length);
#endif
}

// Answers the length of the part of `path` that names it relative to `folder`, counted from
// its end, or -1 when `path` is not below `folder`. The drive letter compares without case.
int32_t relative_part(const char* path, int32_t length, const growable_string& folder) {
    const char* const base = folder.get_text();
    int32_t base_length = folder.get_length();
    if (base_length == 0) return -1;
    const bool ends_in_separator = base[base_length - 1] == '/';
    if (length <= base_length) return -1;
    for (int32_t at = 0; at < base_length; ++at) {
        const bool same = at == 0 && starts_with_drive(base, base_length) ? lower_ascii(path[0]) == lower_ascii(base[0])
                                                                          : path[at] == base[at];
        if (!same) return -1;
    }
    if (!ends_in_separator) {
        if (path[base_length] != '/') return -1;
        ++base_length;
    }
    return length - base_length > 0 ? length - base_length : -1;
}

// Answers whether the relative path `path`, written plain on a playlist line, could be read as
// something else: a comment or directive ("#"), or a URL or drive (a colon in its first
// segment).
bool needs_dot_segment(const char* path, int32_t length) {
    if (length > 0 && path[0] == '#') return true;
    for (int32_t at = 0; at < length && path[at] != '/'; ++at) {
        if (path[at] == ':') return true;
    }
    return false;
}

}  // namespace

bool decode_location_field(const char* text, int32_t length, growable_string& out) {
    out.clear();
    if (!out.reserve(length)) return false;
    const char* run = text;
    const char* const end = text + length;
    for (const char* at = text; at < end; ++at) {
        if (*at != '%' || end - at < 3) continue;
        const int high = hex_value(at[1]);
        const int low = hex_value(at[2]);
        if (high < 0 || low < 0) continue;
        const char byte = char(high << 4 | low);
        if (!out.append_bytes(run, int32_t(at - run)) || !out.append_bytes(&byte, 1)) return false;
        at += 2;
        run = at + 1;
    }
    return out.append_bytes(run, int32_t(end - run));
}

bool has_url_scheme(const char* location, int32_t length) {
    if (length == 0 || !is_ascii_letter(location[0])) return false;
    int32_t at = 1;
    while (at < length && (is_ascii_letter(location[at]) || is_ascii_digit(location[at]) || location[at] == '+' ||
                           location[at] == '-' || location[at] == '.')) {
        ++at;
    }
    return at >= 2 && at < length && location[at] == ':';
}

bool needs_file_url(const char* path, int32_t length) {
    if (length == 0) return false;
    const auto space = [](char c) { return c == ' ' || c == '\t'; };
    if (space(path[0]) || space(path[length - 1])) return true;
    for (int32_t at = 0; at < length;) {
        const auto byte = static_cast<unsigned char>(path[at]);
        if (byte < 0x20 || byte == 0x7F) return true;
        const int32_t sequence = strict_sequence_length(path + at, length - at);
        if (sequence == 0) return true;
        // C1 controls (U+0080 to U+009F) end lines for some readers.
        if (byte == 0xC2 && static_cast<unsigned char>(path[at + 1]) < 0xA0) return true;
        // U+2028 and U+2029 too.
        if (byte == 0xE2 && static_cast<unsigned char>(path[at + 1]) == 0x80 &&
            (static_cast<unsigned char>(path[at + 2]) == 0xA8 || static_cast<unsigned char>(path[at + 2]) == 0xA9)) {
            return true;
        }
        at += sequence;
    }
    return false;
}

void location_options::set_output_path(const char* given_path) {
    folder.clear();
    // A Windows host names its files with backslashes (C:\Music\list.m3u8); the entries'
    // locations have "/" separators.
    growable_string windows_path;
    const char* output_path = given_path;
    if (starts_with_drive(given_path, int32_t(std::strlen(given_path))) ||
        (given_path[0] == '\\' && given_path[1] == '\\')) {
        windows_path.set(given_path, -1);
        char* const text = windows_path.data();
        for (int32_t at = 0; text && at < windows_path.get_length(); ++at) {
            if (text[at] == '\\') text[at] = '/';
        }
        output_path = windows_path.get_text();
    }
    const int32_t length = int32_t(std::strlen(output_path));
    if (!is_absolute_path(output_path, length)) return;
    int32_t end = length;
    while (end > 0 && output_path[end - 1] != '/') --end;
    // Keep the root's own "/" ("/" or "C:/"), drop any other folder's.
    const int32_t root = output_path[0] == '/' ? 1 : 3;
    folder.set(output_path, end > root ? end - 1 : root);
}

void append_location(const char* location, int32_t length, location_form form, const location_options& options,
                     string_buffer& out) {
    if (has_url_scheme(location, length)) {
        append_url(location, length, out);
        return;
    }
    const int32_t relative = options.relative ? relative_part(location, length, options.folder) : -1;
    const bool absolute = is_absolute_path(location, length);
    if (form == location_form::uri) {
        if (relative > 0) {
            append_uri_encoded(location + length - relative, relative, out);
        } else if (absolute) {
            append_file_url(location, length, out);
        } else {
            append_uri_encoded(location, length, out);  // a relative reference as the host gave it
        }
        return;
    }
    // A relative path must be as safe as the whole: its first byte may be a space.
    if (needs_file_url(location, length) ||
        (relative > 0 && needs_file_url(location + length - relative, relative))) {
        append_file_url(location, length, out);
        return;
    }
    if (relative > 0) {
        const char* const rest = location + length - relative;
        if (needs_dot_segment(rest, relative)) append_native_path("./", 2, out);
        append_native_path(rest, relative, out);
        return;
    }
    if (!absolute && needs_dot_segment(location, length)) append_native_path("./", 2, out);
    append_native_path(location, length, out);
}

}  // namespace vantory
