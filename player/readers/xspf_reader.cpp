// XSPF: an XML playlist; each `track` of `trackList` is one entry. Its `location` is a URI
// reference (RFC 3986), resolved against the `xml:base` around it, else against the playlist's
// own location as a `file:` URI; a `file:` result is percent-decoded into a path, so
// `../Mot%C3%B6rhead/02%20Love.ogg` names `../Motörhead/02 Love.ogg` from the playlist's folder.
// `%_path%` shows the location as written. The rules are in player/location.h.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "player/readers/playlist_reader.h"
#include "player/text/text_lines.h"

#if defined(VANTORY_WITH_XSPF)
#include <pugixml.hpp>
#endif

namespace vantory::player {

namespace {

#if defined(VANTORY_WITH_XSPF)

constexpr std::string_view xspf_namespace = "http://xspf.org/ns/0/";

std::string_view local_name(const pugi::xml_node& node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool is_element(const pugi::xml_node& node, std::string_view name) {
    return node.type() == pugi::node_element && local_name(node) == name;
}

// The namespace of `element`: the nearest xmlns declaration for its prefix.
std::string_view namespace_of(pugi::xml_node element) {
    const std::string_view name = element.name();
    const std::size_t colon = name.find(':');
    const std::string attribute =
        colon == std::string_view::npos ? std::string("xmlns") : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node node = element; node; node = node.parent()) {
        if (const pugi::xml_attribute declared = node.attribute(attribute.c_str())) return declared.value();
    }
    return {};
}

// Maps byte offsets of the file to line numbers.
class line_index {
public:
    explicit line_index(std::string_view bytes) {
        for (std::size_t index = 0; index < bytes.size(); ++index) {
            const bool crlf = bytes[index] == '\r' && index + 1 < bytes.size() && bytes[index + 1] == '\n';
            if (bytes[index] == '\n' || (bytes[index] == '\r' && !crlf)) line_starts_.push_back(index + 1);
        }
    }
    std::size_t line_of(std::ptrdiff_t offset) const {
        const auto position = static_cast<std::size_t>(std::max<std::ptrdiff_t>(offset, 0));
        return static_cast<std::size_t>(std::upper_bound(line_starts_.begin(), line_starts_.end(), position) -
                                        line_starts_.begin()) + 1;
    }

private:
    std::vector<std::size_t> line_starts_;
};

class xspf_track_reader {
public:
    xspf_track_reader(const reader_input& input, entry_sink& entries, diagnostics& report)
        : input_(input), entries_(entries), report_(report), lines_(input.bytes) {}

    bool read() {
        pugi::xml_document document;
        const pugi::xml_parse_result parsed =
            document.load_buffer(input_.bytes.data(), input_.bytes.size(), pugi::parse_default, pugi::encoding_auto);
        if (!parsed) {
            report_.error(input_.name, "XML error at offset " + std::to_string(parsed.offset) + " (line " +
                                           std::to_string(lines_.line_of(parsed.offset)) +
                                           "): " + parsed.description());
            return false;
        }
        const pugi::xml_node playlist = document.document_element();
        if (!is_element(playlist, "playlist")) {
            report_.error(input_.name, "not an XSPF playlist: the root element is <" + std::string(playlist.name()) + ">");
            return false;
        }
        const std::string_view found_namespace = namespace_of(playlist);
        if (found_namespace != xspf_namespace) {
            report_.warning(input_.name, line_of(playlist),
                            "the playlist's namespace is \"" + std::string(found_namespace) + "\", not \"" +
                                std::string(xspf_namespace) + "\"; read as XSPF all the same");
        }
        // The playlist's own title and creator go with each of its tracks.
        for (const pugi::xml_node child : playlist.children()) {
            if (is_element(child, "title") && playlist_title_.empty()) playlist_title_ = text_of(child);
            if (is_element(child, "creator") && playlist_creator_.empty()) playlist_creator_ = text_of(child);
        }
        for (const pugi::xml_node list : playlist.children()) {
            if (!is_element(list, "trackList")) continue;
            for (const pugi::xml_node track : list.children()) {
                if (is_element(track, "track")) read_track(track);
            }
        }
        if (replaced_count_ > 0) {
            report_.warning(input_.name, std::to_string(replaced_count_) +
                                             " invalid UTF-8 or NUL byte sequence(s) replaced with U+FFFD");
        }
        return true;
    }

private:
    std::size_t line_of(const pugi::xml_node& node) const { return lines_.line_of(node.offset_debug()); }

    // The element's text: its text and CDATA children joined, trimmed, made valid UTF-8.
    std::string text_of(const pugi::xml_node& element) {
        std::string joined;
        for (const pugi::xml_node child : element.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) joined.append(child.value());
        }
        std::size_t replaced = 0;
        std::string text = repair_utf8(trim_space(joined), &replaced);
        replaced_count_ += replaced;
        return text;
    }

    // Every location is a URI reference. `xml:base` attributes set its base, from the outermost
    // element inwards, starting from the playlist's own location.
    location_base base_for(const pugi::xml_node& element) const {
        std::vector<std::string_view> bases;
        for (pugi::xml_node node = element; node && node.type() == pugi::node_element; node = node.parent()) {
            if (const pugi::xml_attribute base = node.attribute("xml:base")) bases.emplace_back(base.value());
        }
        location_base base;
        base.uri = file_uri_from_path(input_.path);
        for (auto written = bases.rbegin(); written != bases.rend(); ++written) {
            const std::string_view trimmed = trim_space(*written);
            if (!trimmed.empty()) base.uri = base_uri_from(trimmed, base.uri);
        }
        return base;
    }

    void read_track(const pugi::xml_node& track) {
        playlist_entry entry;
        pugi::xml_node location;
        for (const pugi::xml_node child : track.children()) {
            if (child.type() != pugi::node_element) continue;
            const std::string_view name = local_name(child);
            if (name == "location") {
                if (!location) location = child;
            } else if (name == "duration") {
                entry.length = parse_seconds(text_of(child)) / 1000;
            } else if (const char* field = field_name(name)) {
                std::string value = text_of(child);
                if (!value.empty()) entry.fields[field] = std::move(value);
            }
        }
        if (!playlist_title_.empty()) entry.fields["playlist title"] = playlist_title_;
        if (!playlist_creator_.empty()) entry.fields["playlist creator"] = playlist_creator_;
        std::string written = location ? text_of(location) : std::string();
        take_time_fragment(written, entry);
        if (written.empty()) {
            report_.warning(input_.name, line_of(track), "track skipped: it has no location");
            return;
        }
        add_entry(written, base_for(location), std::move(entry), input_, line_of(location), entries_, report_);
    }

    // A local location ending in a Media Fragments time range ("#t=245.32,512", seconds, the
    // end optional, "npt:" allowed) names a place in the file, as a CUE sheet's track: the
    // range is taken off, its start kept as `cue start` and its span as the length when the
    // track has none. A "#" of a file's own name is percent-encoded in a URI, so it is not
    // taken for one.
    static void take_time_fragment(std::string& written, playlist_entry& entry) {
        if (is_url(written) && !is_file_url(written)) return;
        const std::size_t hash = written.rfind('#');
        if (hash == std::string::npos) return;
        std::string_view range = std::string_view(written).substr(hash + 1);
        if (range.substr(0, 2) != "t=") return;
        range.remove_prefix(2);
        if (range.substr(0, 4) == "npt:") range.remove_prefix(4);
        const std::size_t comma = range.find(',');
        const std::string_view start = range.substr(0, comma);
        const std::string_view end = comma == std::string_view::npos ? std::string_view() : range.substr(comma + 1);
        const auto is_seconds = [](std::string_view text) {
            return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos &&
                   text.front() != '.' && std::count(text.begin(), text.end(), '.') <= 1;
        };
        if (!is_seconds(start) || (comma != std::string_view::npos && !is_seconds(end))) return;
        // The text is digits with at most one point: unreadable only when it is 0.
        const auto seconds = [](std::string_view text) {
            const double value = parse_seconds(text);
            return std::isnan(value) ? 0.0 : value;
        };
        const double from = seconds(start);
        const double to = end.empty() ? 0.0 : seconds(end);
        entry.fields["cue start"] = start_seconds_text(from);
        if (!(entry.length > 0) && to > from) entry.length = to - from;
        written.resize(hash);
    }

    static const char* field_name(std::string_view element) {
        if (element == "title") return "title";
        if (element == "creator") return "artist";
        if (element == "album") return "album";
        if (element == "trackNum") return "tracknumber";
        if (element == "annotation") return "comment";
        return nullptr;
    }

    const reader_input& input_;
    entry_sink& entries_;
    diagnostics& report_;
    line_index lines_;
    std::size_t replaced_count_ = 0;
    std::string playlist_title_;
    std::string playlist_creator_;
};

bool read_xspf(const reader_input& input, entry_sink& entries, diagnostics& report) {
    return xspf_track_reader(input, entries, report).read();
}

#else

bool read_xspf(const reader_input& input, entry_sink&, diagnostics& report) {
    report.error(input.name, "XSPF playlists cannot be read: this build has no XML support");
    return false;
}

#endif

}  // namespace

extern const playlist_reader xspf_reader{"XSPF", ".xspf", read_xspf};

}  // namespace vantory::player
