#pragma once
// A FLAC file cut short opens as valid: its stream information still gives the sample rate and
// the length of the whole, and only the missing audio frames tell. This check reads the
// metadata blocks and the start of the audio without decoding anything.
#include <string>

namespace TagLib {
class IOStream;
}

namespace vantory::player {

// Answers why the FLAC file in `stream` cannot hold the audio its stream information claims,
// or empty when it may: its metadata runs past the end of the file, no frame starts where the
// audio should, or fewer bytes follow than the frames it claims need at their smallest size.
// A file cut inside its last few frames is not caught. Leaves the stream's position anywhere.
std::string flac_stream_problem(TagLib::IOStream& stream);

}  // namespace vantory::player
