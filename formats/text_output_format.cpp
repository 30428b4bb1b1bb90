#include "formats/built_in_formats.h"

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "export/described_format.h"
#include "export/line_text.h"
#include "kit/string_buffer.h"
#include "kit/utf8.h"

namespace vantory {

namespace {

constexpr char line_end[] = "\r\n";

// Room for a few bytes: on the stack when they fit, which is nearly always, else on the heap.
// `get` answers null when the heap had none.
class scratch_bytes {
public:
    explicit scratch_bytes(std::size_t size)
        : heap_(size > sizeof local_ ? new (std::nothrow) char[size] : nullptr), on_heap_(size > sizeof local_) {}
    char* get() { return on_heap_ ? heap_.get() : local_; }

private:
    char local_[256];
    std::unique_ptr<char[]> heap_;
    bool on_heap_;
};

// The last `c` among the first `length` bytes of `text`, or null.
const char* find_last(const char* text, char c, int32_t length) {
    for (const char* at = text + length; at != text;) {
        if (*--at == c) return at;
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
// bytes of `tail` (from the last tab on) re-encoded, then CR LF; answers the byte count.
int32_t write_ending(const char* tail, int32_t length, int32_t padding, char* out) {
    std::memset(out, ' ', std::size_t(padding));
    std::memcpy(out + padding, tail, std::size_t(length));
    out[padding + length] = '\0';
    int32_t written = padding + reencode(out + padding, length);
    std::memcpy(out + written, line_end, 2);
    return written + 2;
}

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
    growable_string scratch;
    const text_bytes visible = visible_bytes(line.get_text(), line.get_length(), scratch);
    if (!visible.text) return;
    const char* last_tab = find_last(visible.text, '\t', visible.length);
    const int32_t alignment = last_tab ? int32_t(last_tab - visible.text) : visible.length;
    const int32_t tail = visible.length - alignment;
    const int64_t padding = width < widest ? int64_t(widest) - width : 0;
    if (padding + tail + 3 > INT32_MAX - int64_t(alignment)) return;

    // What replaces the text from the alignment point on; made before the line is touched, so
    // that running out of memory leaves the line as it was.
    scratch_bytes ending{std::size_t(padding + tail + 3)};
    if (!ending.get()) return;
    const int32_t ending_length = write_ending(visible.text + alignment, tail, int32_t(padding), ending.get());

    if (visible.text == line.get_text() && visible.length == line.get_length()) {
        // No span to take out: the text before the alignment point stays where it is, and
        // only the tail is kept aside, to be put back should the line not take the ending.
        scratch_bytes cut{std::size_t(tail)};
        if (!cut.get()) return;
        std::memcpy(cut.get(), visible.text + alignment, std::size_t(tail));
        line.truncate(alignment);
        line.append(ending.get(), ending_length);
        if (line.get_length() != alignment + ending_length) {
            line.truncate(alignment);
            line.append(cut.get(), tail);
        }
        return;
    }
    growable_string result;
    if (!result.reserve(alignment + ending_length) || !result.append_bytes(visible.text, alignment) ||
        !result.append_bytes(ending.get(), ending_length)) {
        return;
    }
    line.set(result.get_text(), result.get_length());
}

}  // namespace vantory
