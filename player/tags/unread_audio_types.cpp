#include "player/tags/unread_audio_types.h"

#include "player/tags/audio_tags.h"
#include "player/text/ascii.h"

namespace vantory::player {

namespace {

// Raw streams, containers and older formats met in music folders; the ones TagLib reads are
// taken by has_audio_suffix() first, whatever this list says.
constexpr std::string_view media_suffixes[] = {
    ".aac", ".ac3", ".adts", ".aifc", ".aiff", ".aif", ".amr", ".ape", ".au",  ".caf", ".dff", ".dsf",
    ".dts", ".eac3", ".flac", ".m4a", ".m4b", ".mid", ".midi", ".mka", ".mkv", ".mp1", ".mp2", ".mp3",
    ".mp4", ".mpc", ".oga", ".ogg", ".ofr", ".opus", ".ra",  ".rm",  ".shn", ".snd", ".spx", ".tak",
    ".tta", ".w64", ".wav", ".weba", ".webm", ".wma", ".wv",
};

}  // namespace

bool has_unread_audio_suffix(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || dot == 0 || (slash != std::string_view::npos && dot < slash + 2)) return false;
    const std::string_view suffix = path.substr(dot);
    for (const std::string_view known : media_suffixes) {
        if (equal_no_case(suffix, known)) return !has_audio_suffix(path);
    }
    return false;
}

}  // namespace vantory::player
