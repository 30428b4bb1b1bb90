// The UTF-8 decoder, `visible_width` and `strip_color_codes` on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "export/line_text.h"
#include "fuzz/fuzz_property.h"
#include "fuzz/fuzz_text.h"
#include "kit/utf8.h"

namespace vantory::fuzz {
namespace {

// At every offset: a sequence decodes to a non-zero value of up to 31 bits within the text,
// never over its NUL, and its value encodes back to a sequence that decodes the same way; a
// sequence in its shortest form is exactly that encoding.
void check_decoder(const std::vector<char>& storage, std::size_t size) {
    for (std::size_t at = 0; at <= size; ++at) {
        const char* text = storage.data() + at;
        const utf8_sequence sequence = decode_utf8_sequence(text);
        VANTORY_FUZZ_REQUIRE(sequence.length >= 0 && sequence.length <= 6);
        VANTORY_FUZZ_REQUIRE((sequence.length == 0) == (sequence.value == 0));
        if (sequence.length == 0) continue;
        VANTORY_FUZZ_REQUIRE(std::memchr(text, 0, std::size_t(sequence.length)) == nullptr);
        VANTORY_FUZZ_REQUIRE(sequence.value <= 0x7FFFFFFFu);

        char encoded[7] = {};
        const int encoded_length = encode_utf8(sequence.value, encoded);
        VANTORY_FUZZ_REQUIRE(encoded_length >= 1 && encoded_length <= sequence.length);
        const utf8_sequence again = decode_utf8_sequence(encoded);
        VANTORY_FUZZ_REQUIRE(again.length == encoded_length && again.value == sequence.value);
        if (encoded_length == sequence.length) {
            VANTORY_FUZZ_REQUIRE(std::memcmp(encoded, text, std::size_t(encoded_length)) == 0);
        }
    }
}

std::string stripped(const std::string& text) {
    growable_string out("left over");
    strip_color_codes(text.c_str(), out);
    return std::string(out.get_text(), std::size_t(out.get_length()));
}

void check_line_text(const std::string& text) {
    // Stripping keeps exactly the bytes outside the spans, in place or into another buffer.
    const std::string kept = stripped(text);
    VANTORY_FUZZ_REQUIRE(kept == without_color_codes(text));
    VANTORY_FUZZ_REQUIRE(kept.find('\x03') == std::string::npos);
    growable_string in_place(text.c_str());
    strip_color_codes(in_place.get_text(), in_place);
    VANTORY_FUZZ_REQUIRE(kept == in_place.get_text());

    // Texts whose spans are all closed strip piece by piece: split after an even mark.
    std::size_t split = text.size() / 2;
    std::size_t marks = 0;
    for (std::size_t at = 0; at < split; ++at) marks += text[at] == '\x03';
    if (marks % 2 == 1) {
        const std::size_t closing = text.find('\x03', split);
        split = closing == std::string::npos ? text.size() : closing + 1;
    }
    VANTORY_FUZZ_REQUIRE(stripped(text.substr(0, split)) + stripped(text.substr(split)) == kept);

    // The width is the count of characters up to the first undecodable sequence, less the
    // bytes that stripping removes from that decodable part.
    std::size_t decoded_bytes = 0;
    const std::size_t characters = decoded_values(text, &decoded_bytes).size();
    VANTORY_FUZZ_REQUIRE(std::size_t(count_utf8_chars(text.c_str())) == characters);
    const std::string decodable = text.substr(0, decoded_bytes);
    const int64_t span_bytes = int64_t(decodable.size()) - int64_t(without_color_codes(decodable).size());
    VANTORY_FUZZ_REQUIRE(int64_t(visible_width(text.c_str())) == int64_t(characters) - span_bytes);
}

}  // namespace
}  // namespace vantory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes and one NUL in storage of exactly that size: a read past the NUL is a finding.
    std::vector<char> storage(data, data + size);
    storage.push_back('\0');
    vantory::fuzz::check_decoder(storage, size);
    vantory::fuzz::check_line_text(vantory::fuzz::text_before_nul(data, size));
    return 0;
}
