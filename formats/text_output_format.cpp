#include "formats/built_in_formats.h"

#include <cstdint>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "export/byte_scan.h"
#include "export/described_format.h"
#include "export/line_text.h"
#include "kit/string_buffer.h"
#include "kit/utf8.h"

namespace vantory {

namespace {

constexpr char line_end[] = "\r\n";

// The last tab among the first `length` bytes of `text`, or null: the words after it are
// passed over eight bytes at a time.
const char* find_last_tab(const char* text, int32_t length) {
    using namespace byte_scan;
    const char* at = text + length;
    while (at - text >= int(sizeof(word)) && zero_bytes(load(at - sizeof(word)) ^ repeated('\t')) == 0) {
        at -= sizeof(word);
    }
    while (at != text) {
        if (*--at == '\t') return at;
    }
    return nullptr;
}

// Re-encodes the `length` bytes at `text` in place: every character in its shortest form, a
// tab as a space, cut at the first sequence that does not decode; answers the new length. The
// shortest form is never longer than the sequence it came from, so writing never overtakes
// reading. `text[length]` must be readable and 0, as the decoder reads up to a NUL.
int32_t reencode(char* text, int32_t length) {
    int32_t read = 0;
    int32_t write = 0;
    while (read < length) {
        const auto byte = static_cast<unsigned char>(text[read]);
        if (byte != 0 && byte < 0x80) {
            text[write++] = byte == '\t' ? ' ' : char(byte);
            ++read;
            continue;
        }
        const utf8_sequence sequence = decode_utf8_sequence(text + read);
        if (sequence.length == 0 || sequence.value == 0) break;
        char encoded[6];
        const int encoded_length = encode_utf8(sequence.value, encoded);
        std::memcpy(text + write, encoded, std::size_t(encoded_length));
        read += sequence.length;
        write += encoded_length;
    }
    return write;
}

// Writes into `out` (room for `padding + length + 3` bytes) the padding, then the `length`
// bytes of `tail` (from the last tab on; no NUL among them) re-encoded, then CR LF; answers
// the byte count. A tail of ASCII only (`is_ascii`) is its own shortest form, its tab made a
// space.
int32_t write_ending(const char* tail, int32_t length, bool is_ascii, int32_t padding, char* out) {
    std::memset(out, ' ', std::size_t(padding));
    int32_t written = padding;
    if (length > 0 && is_ascii) {
        out[written] = ' ';
        std::memcpy(out + written + 1, tail + 1, std::size_t(length - 1));
        written += length;
    } else {
        std::memcpy(out + written, tail, std::size_t(length));
        out[written + length] = '\0';
        written += reencode(out + written, length);
    }
    std::memcpy(out + written, line_end, 2);
    return written + 2;
}

// What the format needs to know of a line before it rewrites it.
struct line_view {
    const char* text;  // the visible bytes: the line's own when it holds no span
    int32_t length;
    const char* last_tab;  // among them, or null
    bool tail_is_ascii;    // whether the bytes from the last tab on are all below 0x80
};

#if defined(__SSE2__)
// One bit per byte of a line of up to 64 bytes: its marks and NUL bytes, its tabs, and its
// bytes above 0x7F.
struct byte_masks {
    uint64_t stops = 0;
    uint64_t tabs = 0;
    uint64_t high = 0;
};

// Answers the masks of the `length` bytes (16 to 64) of `text`, sixteen bytes at a time (the
// last few as the end of a block that overlaps those before).
byte_masks masks_of_short_line(const char* text, int32_t length) {
    const __m128i tabs = _mm_set1_epi8('\t');
    byte_masks masks;
    for (int32_t at = 0;; at += 16) {
        const bool last = length - at <= 16;
        if (last) at = length - 16;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        masks.stops |= uint64_t(byte_scan::value_or_nul_bits(bytes, color_code_mark)) << at;
        masks.tabs |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, tabs)))) << at;
        masks.high |= uint64_t(unsigned(_mm_movemask_epi8(bytes))) << at;
        if (last) return masks;
    }
}

// Copies the `count` bytes (at most 64) at `from` to `to`, apart from them, with a few wide
// moves that may overlap: a call to the C library costs more than the copy of a line's tail.
void copy_few(char* to, const char* from, std::size_t count) {
    if (count >= 16) {
        for (std::size_t at = 0; at + 16 < count; at += 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + count - 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + count - 16)));
    } else if (count >= 8) {
        byte_scan::store(to, byte_scan::load(from));
        byte_scan::store(to + count - 8, byte_scan::load(from + count - 8));
    } else {
        for (std::size_t at = 0; at < count; ++at) to[at] = from[at];
    }
}

// Rewrites the usual line, when `line` is one: `length` bytes (16 to 64) of `text` with no
// span, no NUL and a tail of ASCII, and no more than 64 spaces of padding. Its ending is made
// on the stack with wide stores, and the tail put back from it should the line not take it.
// Answers false, the line untouched, for any other line.
bool format_usual_line(string_buffer& line, const char* text, int32_t length, int64_t padding) {
    if (length < 16 || length > 64 || padding > 64) return false;
    const byte_masks masks = masks_of_short_line(text, length);
    const int tab = masks.tabs ? 63 - __builtin_clzll(masks.tabs) : -1;
    if (masks.stops != 0 || (tab >= 0 && (masks.high >> tab) != 0)) return false;
    const int32_t alignment = tab >= 0 ? tab : length;
    const int32_t tail = length - alignment;
    // The padding, then the tail with its tab made a space, then CR LF.
    char ending[64 + 64 + 2];
    const __m128i spaces = _mm_set1_epi8(' ');
    for (int at = 0; at < 64; at += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(ending + at), spaces);
    char* const tail_at = ending + padding;
    if (tail > 0) {
        tail_at[0] = ' ';
        copy_few(tail_at + 1, text + alignment + 1, std::size_t(tail - 1));
    }
    std::memcpy(tail_at + tail, line_end, 2);
    const int32_t ending_length = int32_t(padding) + tail + 2;
    if (tail > 0) line.truncate(alignment);
    line.append(ending, ending_length);
    if (line.get_length() != alignment + ending_length) {
        line.truncate(alignment);
        if (tail > 0) {
            tail_at[0] = '\t';  // the tail as it was
            line.append(tail_at, tail);
        }
    }
    return true;
}
#endif

// Answers the view of the `length` bytes of `text`; false when memory ran out copying its
// visible bytes into `scratch`. A line of a few dozen bytes without a span is looked at once,
// sixteen bytes at a time where the CPU compares that many at once.
bool view_line(const char* text, int32_t length, growable_string& scratch, line_view& view) {
#if defined(__SSE2__)
    if (length >= 16 && length <= 64) {
        const byte_masks masks = masks_of_short_line(text, length);
        if (masks.stops == 0) {
            const int tab = masks.tabs ? 63 - __builtin_clzll(masks.tabs) : -1;
            view = {text, length, tab >= 0 ? text + tab : nullptr, tab < 0 || (masks.high >> tab) == 0};
            return true;
        }
    }
#endif
    const text_bytes visible = visible_bytes(text, length, scratch);
    if (!visible.text) return false;
    const char* last_tab = find_last_tab(visible.text, visible.length);
    const char* tail = last_tab ? last_tab : visible.text + visible.length;
    view = {visible.text, visible.length, last_tab,
            byte_scan::is_ascii(tail, std::size_t(visible.text + visible.length - tail))};
    return true;
}

// Room for the bytes of a line's ending: on the stack when they fit, which is nearly always,
// else storage of their size. `get` answers null when memory could not be had (counted).
class ending_room {
public:
    explicit ending_room(std::size_t size)
        : storage_(size > sizeof local_ ? allocate_text_storage(size) : nullptr), on_stack_(size <= sizeof local_) {}
    ending_room(const ending_room&) = delete;
    ending_room& operator=(const ending_room&) = delete;
    ~ending_room() {
        if (storage_) free_text_storage(storage_);
    }
    char* get() { return on_stack_ ? local_ : storage_; }

private:
    char local_[256];
    char* storage_;
    bool on_stack_;
};

class text_output_format : public described_format {
public:
    // No title format of its own (entries use the playlist's display format), no header, no
    // footer.
    text_output_format()
        : described_format({"Plain Text", "Outputs your playlist to a text file", "Text|*.txt", nullptr, nullptr,
                            nullptr}) {}

    // Rewrites `line`: colour-code spans removed; the text before the last tab unchanged; then
    // `widest - width` spaces (none when not positive) and one space for that tab; then the
    // text after it, re-encoded in shortest UTF-8 up to its first undecodable sequence; CR LF.
    // Without a tab the spaces go at the end. On memory failure the line is left as it was.
    void format_line(string_buffer& line, int32_t width, int32_t widest) override;

protected:
    ~text_output_format() = default;
};

}  // namespace

output_format* create_text_output_format() noexcept { return per_request_object<text_output_format>::create(); }

void text_output_format::format_line(string_buffer& line, int32_t width, int32_t widest) {
    const char* text = line.get_text();
    const int32_t length = line.get_length();
#if defined(__SSE2__)
    if (format_usual_line(line, text, length, width < widest ? int64_t(widest) - width : 0)) return;
#endif
    growable_string scratch;
    line_view visible;
    if (!view_line(text, length, scratch, visible)) return;
    const char* last_tab = visible.last_tab;
    const int32_t alignment = last_tab ? int32_t(last_tab - visible.text) : visible.length;
    const int32_t tail = visible.length - alignment;
    const int64_t padding = width < widest ? int64_t(widest) - width : 0;
    if (padding + tail + 3 > INT32_MAX - int64_t(alignment)) {
        count_allocation_failure();  // no text can hold it: the run must not pass the line as done
        return;
    }

    // What replaces the text from the alignment point on, and room to keep what it replaces;
    // made before the line is touched, so that running out of memory leaves the line as it was.
    ending_room room{std::size_t(padding + 2 * int64_t(tail) + 3)};
    char* ending = room.get();
    if (!ending) return;
    const int32_t ending_length =
        write_ending(visible.text + alignment, tail, visible.tail_is_ascii, int32_t(padding), ending);

    if (visible.text == text && visible.length == length) {
        // No span to take out: the text before the alignment point stays where it is.
        if (tail == 0) {
            // Only the ending to add; should the line not take it all, it is cut off again.
            line.append(ending, ending_length);
            if (line.get_length() != alignment + ending_length) line.truncate(alignment);
            return;
        }
        // The tail is kept aside, to be put back should the line not take the ending.
        char* cut = ending + ending_length;
        std::memcpy(cut, visible.text + alignment, std::size_t(tail));
        line.truncate(alignment);
        line.append(ending, ending_length);
        if (line.get_length() != alignment + ending_length) {
            line.truncate(alignment);
            line.append(cut, tail);
        }
        return;
    }
    growable_string result;
    if (!result.reserve(alignment + ending_length) || !result.append_bytes(visible.text, alignment) ||
        !result.append_bytes(ending, ending_length)) {
        return;
    }
    line.set(result.get_text(), result.get_length());
}

}  // namespace vantory
