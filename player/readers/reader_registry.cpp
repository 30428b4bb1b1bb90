#include "player/readers/reader_registry.h"

#include "player/readers/text_lines.h"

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

bool path_has_suffix(std::string_view path, std::string_view suffix) {
    return path.size() > suffix.size() && equal_no_case(path.substr(path.size() - suffix.size()), suffix) &&
           path[path.size() - suffix.size() - 1] != '/';
}

// Answers the first reader one of whose suffixes `matches`.
template <class Match>
const playlist_reader* find_by_suffix(Match matches) {
    for (const playlist_reader* reader : playlist_readers()) {
        std::string_view suffixes = reader->suffixes;
        while (!suffixes.empty()) {
            const std::size_t space = suffixes.find(' ');
            if (matches(suffixes.substr(0, space))) return reader;
            suffixes.remove_prefix(space == std::string_view::npos ? suffixes.size() : space + 1);
        }
    }
    return nullptr;
}

}  // namespace

const playlist_reader* find_playlist_reader(std::string_view path) {
    return find_by_suffix([path](std::string_view suffix) { return path_has_suffix(path, suffix); });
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
