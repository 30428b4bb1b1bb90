#pragma once
// Audio and video file types people keep beside their music that this build has no reader for
// (.aac, .ac3, .mka, .webm, ...): the folder scan counts them rather than passing them over in
// silence.
#include <string_view>

namespace vantory::player {

// Answers whether the suffix of `path` (letters compared without case) is that of an audio or
// video file type that has_audio_suffix() does not accept.
bool has_unread_audio_suffix(std::string_view path);

}  // namespace vantory::player
