/*
 * Picks an encoding from the byte-order mark, the caller's rule and a validity check, then
 * rewrites the bytes as UTF-8 in one pass. Each of the three decoders puts U+FFFD where input has
 * no usable character and reports it to a tally that decode_text copies into its result. A
 * separate pair of functions works on text already decoded: one detects control characters and the
 * other blanks them, both through the same test, so they agree on what counts. No state outlives a
 * call.
 */
#include "player/text/text_decoding.h"

#include <cstdint>
#include <cstring>

#include "player/text/strict_utf8.h"

namespace vantory::player {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Does not check its argument: callers must have turned away surrogates and values past U+10FFFF.
// For 0x20AC the third branch gives E2 82 AC.
void append_utf8(uint32_t value, std::string& out) {
    if (value < 0x80) {
        out.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (value >> 6)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (value >> 12)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (value >> 18)));
        out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
}

// Counts lines the way the line splitter does: CR LF, LF and a lone CR each end one.
class line_counter {
public:
    void see(uint32_t value) {
        // In CR LF the CR moves the count on and the LF right after it does not, so the pair ends
        // one line.
        if (value == '\r' || (value == '\n' && previous_ != '\r')) ++line_;
        previous_ = value;
    }
    std::size_t line() const { return line_; }

private:
    std::size_t line_ = 1;
    uint32_t previous_ = 0;
};

// Counts the replacements and remembers the line of the first.
struct replacement_tally {
    std::size_t count = 0;
    std::size_t first_line = 0;
    void add(std::string& out, std::size_t line) {
        out.append(replacement_character);
        // The count is tested before it grows, so later replacements leave the first line number
        // alone.
        if (count++ == 0) first_line = line;
    }
};

uint32_t windows_1252_value(unsigned char byte) {
    // 0x80..0x9F; zero marks the five bytes the code page leaves undefined.
    static constexpr uint16_t high_controls[32] = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    // Byte 0x80 takes entry 0, U+20AC, while 0x81 takes a zero. Bytes outside this range equal
    // their code points, so a NUL also comes back as zero and the caller replaces it like an
    // undefined byte.
    if (byte >= 0x80 && byte <= 0x9F) return high_controls[byte - 0x80];
    return byte;
}

std::string repair_utf8_counting(std::string_view bytes, replacement_tally& tally) {
    std::string out;
    out.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    line_counter lines;
    std::size_t index = 0;
    while (index < bytes.size()) {
        // Copy runs of ordinary ASCII in one go; stop only at the bytes that matter.
        std::size_t run = index;
        while (run < bytes.size() && data[run] >= 0x20 && data[run] < 0x80) ++run;
        out.append(bytes.data() + index, run - index);
        index = run;
        // The run may have reached the end; going on would read a byte past it.
        if (index == bytes.size()) break;
        const int length = strict_utf8_length(data + index, bytes.size() - index);
        // A negative length is the size of the ill-formed part, negated, so the whole part is
        // skipped for one U+FFFD. NUL needs its own test because it is well-formed UTF-8.
        if (length < 0 || data[index] == 0) {
            tally.add(out, lines.line());
            index += length < 0 ? static_cast<std::size_t>(-length) : 1;
            continue;
        }
        if (length == 1) lines.see(data[index]);
        out.append(bytes.data() + index, static_cast<std::size_t>(length));
        index += static_cast<std::size_t>(length);
    }
    return out;
}

std::string windows_1252_counting(std::string_view bytes, replacement_tally& tally) {
    std::string out;
    // An estimate only: bytes from 0x80 up grow to two or three, and the string still grows if a
    // quarter more is too little.
    out.reserve(bytes.size() + bytes.size() / 4);
    line_counter lines;
    for (const char byte : bytes) {
        const uint32_t value = windows_1252_value(static_cast<unsigned char>(byte));
        if (value == 0) {
            tally.add(out, lines.line());
            continue;
        }
        lines.see(value);
        append_utf8(value, out);
    }
    return out;
}

std::string utf16_counting(std::string_view bytes, bool big_endian, replacement_tally& tally) {
    std::string out;
    out.reserve(bytes.size());
    line_counter lines;
    // Reads two bytes, so index + 1 must be inside the text; both uses check that first.
    const auto unit_at = [&](std::size_t index) {
        const auto first = static_cast<unsigned char>(bytes[index]);
        const auto second = static_cast<unsigned char>(bytes[index + 1]);
        return static_cast<uint32_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    };
    std::size_t index = 0;
    while (index + 1 < bytes.size()) {
        uint32_t value = unit_at(index);
        index += 2;
        if (value >= 0xD800 && value <= 0xDBFF && index + 1 < bytes.size()) {
            const uint32_t low = unit_at(index);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. When the second unit is no
                // low surrogate, the index stays on it and it is decoded by itself next.
                value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
                index += 2;
            }
        }
        // A surrogate still here has no partner, and encoding it would make the output invalid
        // UTF-8.
        if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
            tally.add(out, lines.line());
            continue;
        }
        lines.see(value);
        append_utf8(value, out);
    }
    if (index < bytes.size()) tally.add(out, lines.line());  // an odd last byte
    return out;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t index = 0;
    while (index < bytes.size()) {
        // Runs of ASCII are passed over eight bytes at a time.
        uint64_t word = 0;
        while (index + sizeof word <= bytes.size()) {
            std::memcpy(&word, data + index, sizeof word);
            // A set top bit in one of the eight bytes means non-ASCII. The loop below then steps
            // byte by byte up to it; memcpy allows the load at an unaligned index.
            if ((word & 0x8080808080808080u) != 0) break;
            index += sizeof word;
        }
        if (index == bytes.size()) break;
        if (data[index] < 0x80) {
            ++index;
            continue;
        }
        const int length = strict_utf8_length(data + index, bytes.size() - index);
        if (length < 0) return false;
        index += static_cast<std::size_t>(length);
    }
    return true;
}

bool decodes_to_itself(std::string_view bytes) {
    // An empty view may hold a null pointer, which memchr must not be given even for zero bytes.
    return (bytes.empty() || std::memchr(bytes.data(), 0, bytes.size()) == nullptr) && is_valid_utf8(bytes);
}

std::string repair_utf8(std::string_view bytes, std::size_t* replaced_count) {
    replacement_tally tally;
    std::string out = repair_utf8_counting(bytes, tally);
    if (replaced_count != nullptr) *replaced_count = tally.count;
    return out;
}

decoded_text decode_text(std::string_view bytes, text_encoding rule) {
    decoded_text result;
    replacement_tally tally;
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF")) {
        const bool big_endian = bytes[0] == '\xFE';
        result.text = utf16_counting(bytes.substr(2), big_endian, tally);
        result.source_encoding = big_endian ? "UTF-16BE" : "UTF-16LE";
    } else {
        // With a text shorter than three bytes substr gives what there is, and the comparison
        // fails. The mark goes before validation, so neither decoder sees it.
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        // Valid text takes the repairing path too, since it may still hold NUL bytes to replace.
        if (rule == text_encoding::utf8 || is_valid_utf8(bytes)) {
            result.text = repair_utf8_counting(bytes, tally);
            result.source_encoding = "UTF-8";
        } else {
            result.text = windows_1252_counting(bytes, tally);
            result.source_encoding = "Windows-1252";
        }
    }
    result.replaced_count = tally.count;
    result.first_replaced_line = tally.first_line;
    return result;
}

namespace {

// The length of the character at `at` that field_text replaces, or 0 when it keeps it.
std::size_t control_length(std::string_view text, std::size_t at) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for controls without the
    // cast.
    if (static_cast<unsigned char>(text[at]) < 0x20) return 1;
    // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
    if (text[at] == '\xEF' && at + 2 < text.size() && text[at + 1] == '\xBF' &&
        (text[at + 2] == '\xBE' || text[at + 2] == '\xBF')) {
        return 3;
    }
    return 0;
}

}  // namespace

bool has_control_characters(std::string_view text) {
    // Every field of every entry is looked at: eight bytes at a time, and one by one only
    // where one of them is below 0x20 or is 0xEF (how U+FFFE and U+FFFF begin).
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t high_bits = ones * 0x80;
    std::size_t at = 0;
    while (at < text.size()) {
        if (at + sizeof(uint64_t) <= text.size()) {
            uint64_t word;
            std::memcpy(&word, text.data() + at, sizeof word);
            const uint64_t lead = word ^ (ones * 0xEF);
            // A byte below 0x20 borrows into its top bit: 0x09 - 0x20 is 0xE9, while 0x41 - 0x20
            // is 0x21. The xor turns 0xEF into zero, which the second half finds. A borrow can
            // also flag the byte above a real hit, harmless because only a nonzero result matters.
            if ((((word - ones * 0x20) & ~word) | ((lead - ones) & ~lead)) & high_bits) {
                for (const std::size_t end = at + sizeof word; at < end; ++at) {
                    // The test may look past this word, so a three-byte character that straddles
                    // two words is still found.
                    if (control_length(text, at) > 0) return true;
                }
            } else {
                at += sizeof word;
            }
            continue;
        }
        if (control_length(text, at) > 0) return true;
        ++at;
    }
    return false;
}

// U+FFFE shrinks from three bytes to one space, so the output never outgrows the reserved size.
// Other multi-byte characters are copied byte by byte, unchanged.
std::string field_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = control_length(text, at);
        if (length == 0) {
            out.push_back(text[at++]);
        } else {
            out.push_back(' ');
            at += length;
        }
    }
    return out;
}

}  // namespace vantory::player
