#include "player/readers/reader_registry.h"

#include <vector>

#include "player/text/text_lines.h"

namespace vantory::player {

// Each reader's file defines its descriptor. A new format is one new file and one line in each
// of the two lists below.
extern const playlist_reader m3u_reader;
extern const playlist_reader pls_reader;
extern const playlist_reader xspf_reader;
extern const playlist_reader cue_reader;

const std::vector<const playlist_reader*>& playlist_readers() {
    static const std::vector<const playlist_reader*> readers{
        &m3u_reader,
        &pls_reader,
        &xspf_reader,
        &cue_reader,
    };
    return readers;
}

namespace {

struct reader_suffix {
    std::string_view suffix;  // ".m3u8"
    const playlist_reader* reader;
};

// Every reader's suffixes, in the readers' order: split once, as the loader looks up the
// suffix of every entry of a playlist.
const std::vector<reader_suffix>& reader_suffixes() {
    static const std::vector<reader_suffix> all = [] {
        std::vector<reader_suffix> found;
        for (const playlist_reader* reader : playlist_readers()) {
            for (std::string_view suffixes = reader->suffixes; !suffixes.empty();) {
                const std::size_t space = suffixes.find(' ');
                found.push_back({suffixes.substr(0, space), reader});
                suffixes.remove_prefix(space == std::string_view::npos ? suffixes.size() : space + 1);
            }
        }
        return found;
    }();
    return all;
}

// Answers the first reader one of whose suffixes `matches`.
template <class Match>
const playlist_reader* find_by_suffix(Match matches) {
    for (const reader_suffix& known : reader_suffixes()) {
        if (matches(known.suffix)) return known.reader;
    }
    return nullptr;
}

}  // namespace

const playlist_reader* find_playlist_reader(std::string_view path) {
    // Each suffix is a dot and letters or digits, so only the path's last dot can begin one;
    // a name that is nothing but the suffix (".m3u") has none.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || path[dot - 1] == '/') return nullptr;
    const std::string_view suffix = path.substr(dot);
    return find_by_suffix([suffix](std::string_view known) { return equal_no_case(suffix, known); });
}

const playlist_reader* find_playlist_reader_by_name(std::string_view name) {
    if (name.empty()) return nullptr;
    for (const playlist_reader* reader : playlist_readers()) {
        if (equal_no_case(reader->name, name)) return reader;
    }
    const std::string_view bare = name.front() == '.' ? name.substr(1) : name;
    return find_by_suffix([bare](std::string_view suffix) { return equal_no_case(suffix.substr(1), bare); });
}

}  // namespace vantory::player
