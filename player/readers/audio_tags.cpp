/*
 * Reads tags and length through TagLib, or, in a build without it, answers that no audio file is
 * supported or readable. Both variants reset the caller's tags first, so a failed read leaves
 * nothing from an earlier one.
 */
#include "player/readers/audio_tags.h"

#include "player/readers/text_decoding.h"
#include "player/readers/text_lines.h"

#if defined(VANTORY_WITH_TAGLIB)
#include <fileref.h>
#include <tpropertymap.h>

#include <vector>
#endif

namespace vantory::player {

#if defined(VANTORY_WITH_TAGLIB)

namespace {

const std::vector<std::string>& audio_suffixes() {
    // Built once, on the first call; later calls share the list.
    static const std::vector<std::string> suffixes = [] {
        std::vector<std::string> found;
        for (const TagLib::String& extension : TagLib::FileRef::defaultFileExtensions()) {
            found.push_back("." + extension.to8Bit(true));
        }
        return found;
    }();
    return suffixes;
}

std::string field_name(const TagLib::String& key) {
    std::string name = key.to8Bit(true);
    for (char& c : name) {
        // Only ASCII letters are folded, which leaves the bytes of multi-byte UTF-8 characters
        // intact. "ALBUMARTIST" ends up as "album artist".
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name == "albumartist" ? "album artist" : name;
}

}  // namespace

bool audio_files_supported() { return true; }

bool has_audio_suffix(std::string_view path) {
    for (const std::string& suffix : audio_suffixes()) {
        // The path must be longer than the suffix, so a file named just ".mp3" does not match.
        if (path.size() > suffix.size() && equal_no_case(path.substr(path.size() - suffix.size()), suffix)) {
            return true;
        }
    }
    return false;
}

audio_read_status read_audio_tags(const std::string& path, audio_tags& tags) {
    tags = audio_tags();
    const TagLib::FileRef file(path.c_str(), true, TagLib::AudioProperties::Average);
    if (file.isNull()) return audio_read_status::unreadable;
    const TagLib::AudioProperties* properties = file.audioProperties();
    // A text file named .mp3, or a cut .wav, opens as valid; only the missing sample rate shows.
    if (properties == nullptr || properties->sampleRate() == 0) return audio_read_status::corrupt;
    // A length of zero stays NaN, meaning unknown; 245320 ms becomes 245.32 seconds.
    if (properties->lengthInMilliseconds() > 0) tags.length = properties->lengthInMilliseconds() / 1000.0;
    for (const auto& [key, values] : file.file()->properties()) {
        std::string joined;
        for (const TagLib::String& value : values) {
            // Testing the joined text rather than the position keeps empty leading values from
            // adding a separator: "", "A", "B" gives "A; B".
            if (!joined.empty()) joined.append("; ");
            joined.append(value.to8Bit(true));
        }
        joined = repair_utf8(trim_space(joined));
        // Keys whose values are all blank are left out, so a stored field has text.
        if (!joined.empty()) tags.fields[field_name(key)] = std::move(joined);
    }
    return audio_read_status::read;
}

#else

bool audio_files_supported() { return false; }

bool has_audio_suffix(std::string_view) { return false; }

audio_read_status read_audio_tags(const std::string&, audio_tags& tags) {
    tags = audio_tags();
    return audio_read_status::unreadable;
}

#endif

}  // namespace vantory::player
