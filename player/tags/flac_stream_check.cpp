/*
 * Walks the file by offset: `at` goes from the stream marker over each metadata block to the first
 * audio byte. On the way it picks up the sample total, largest block and smallest frame size,
 * which together give a lower bound for the audio's bytes. The first mismatch is returned as text.
 */
#include "player/tags/flac_stream_check.h"

#include <tiostream.h>

#include <cstdint>

namespace vantory::player {

namespace {

// The caller makes sure that `from + count` bytes are there and that `count` is at most 8. The
// cast stops bytes from 0x80 up being sign-extended; 01 02 03 gives 66051.
uint64_t big_endian(const TagLib::ByteVector& bytes, unsigned from, unsigned count) {
    uint64_t value = 0;
    for (unsigned at = from; at < from + count; ++at) value = (value << 8) | static_cast<unsigned char>(bytes[at]);
    return value;
}

// The offset of "fLaC": 0, or past an ID3v2 tag, which some writers put before it.
long stream_start(TagLib::IOStream& stream) {
    stream.seek(0);
    const TagLib::ByteVector head = stream.readBlock(10);
    if (head.size() < 10 || !head.startsWith("ID3")) return 0;
    long size = 0;
    // ID3v2 sizes carry seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257. That leaves out the
    // 10-byte header and the optional 10-byte footer, so the marker is at 267, or 277 with a
    // footer.
    for (unsigned at = 6; at < 10; ++at) size = (size << 7) | (static_cast<unsigned char>(head[at]) & 0x7F);
    const bool footer = (static_cast<unsigned char>(head[5]) & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

}  // namespace

std::string flac_stream_problem(TagLib::IOStream& stream) {
    const long size = stream.length();
    long at = stream_start(stream);
    stream.seek(at);
    if (stream.readBlock(4) != TagLib::ByteVector("fLaC", 4)) return {};  // found elsewhere: not ours to judge
    at += 4;
    uint64_t min_frame_size = 0;
    uint64_t max_block_size = 0;
    uint64_t samples = 0;
    // Each pass moves `at` forward by at least 4 and stops once it passes the end, so the loop
    // finishes even when no block is flagged as last.
    for (bool last = false; !last;) {
        stream.seek(at);
        const TagLib::ByteVector header = stream.readBlock(4);
        if (header.size() < 4) return "cut short in its metadata";
        last = (static_cast<unsigned char>(header[0]) & 0x80) != 0;
        const long length = long(big_endian(header, 1, 3));
        // Block type 0 is the stream information. The header's top bit, masked off here, is the
        // last-block flag.
        if ((static_cast<unsigned char>(header[0]) & 0x7F) == 0 && length >= 34) {
            const TagLib::ByteVector info = stream.readBlock(34);
            if (info.size() < 34) return "cut short in its metadata";
            max_block_size = big_endian(info, 2, 2);
            min_frame_size = big_endian(info, 4, 3);
            // These five bytes hold 40 bits, of which the top four belong to the sample size.
            samples = big_endian(info, 13, 5) & 0xFFFFFFFFFull;  // the low 36 bits
        }
        at += 4 + length;
        if (at > size) return "cut short in its metadata";
    }
    if (samples == 0) return {};  // a length the encoder did not know: nothing to hold it to
    if (at == size) return "cut short: no audio after its metadata";
    stream.seek(at);
    const TagLib::ByteVector sync = stream.readBlock(2);
    // The last bit of the second byte tells fixed from variable block size, so the mask accepts
    // both FF F8 and FF F9.
    if (sync.size() < 2 || static_cast<unsigned char>(sync[0]) != 0xFF ||
        (static_cast<unsigned char>(sync[1]) & 0xFE) != 0xF8) {
        return "no audio frame where its audio begins";
    }
    // Zero means unknown for either value. With 100000 samples, blocks of 4096 and frames of at
    // least 14 bytes, rounding up gives 25 frames and 350 bytes needed.
    if (min_frame_size > 0 && max_block_size > 0) {
        // Every frame holds at most the largest block, and takes at least the smallest size.
        const uint64_t needed = (samples + max_block_size - 1) / max_block_size * min_frame_size;
        // Cannot go below zero, since the loop above returned if `at` passed `size`.
        const uint64_t present = uint64_t(size - at);
        if (present < needed) {
            return "cut short: " + std::to_string(present) + " bytes of audio where at least " +
                   std::to_string(needed) + " are needed";
        }
    }
    return {};
}

}  // namespace vantory::player
