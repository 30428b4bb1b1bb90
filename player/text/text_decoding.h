#pragma once
// Turns the bytes of a text playlist into UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace vantory::player {

enum class text_encoding {
    utf8,                  // UTF-8; invalid bytes become U+FFFD
    utf8_or_windows_1252,  // UTF-8 when the whole text is valid UTF-8, else Windows-1252
};

struct decoded_text {
    std::string text;                       // UTF-8, byte-order mark removed
    std::string_view source_encoding;       // "UTF-8", "Windows-1252", "UTF-16LE" or "UTF-16BE"
    std::size_t replaced_count = 0;         // invalid sequences and NUL bytes made U+FFFD
    std::size_t first_replaced_line = 0;    // 1-based line of the first of them; 0 when none
};

// Decodes `bytes` by `rule`. A UTF-8 byte-order mark is skipped; a UTF-16 one (either order)
// makes the text UTF-16 whatever the rule. NUL bytes, and bytes that the encoding leaves
// undefined, become U+FFFD and are counted, so that no later step truncates the text at a NUL.
decoded_text decode_text(std::string_view bytes, text_encoding rule);

// Answers whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF). NUL bytes are well-formed.
bool is_valid_utf8(std::string_view bytes);

// Answers whether `bytes` is well-formed UTF-8 without NUL bytes: a text that decode_text, by
// either rule, answers as it is (less a UTF-8 byte-order mark), with nothing replaced.
bool decodes_to_itself(std::string_view bytes);

// Answers `bytes` with every invalid UTF-8 sequence (its maximal ill-formed part) and every NUL
// byte replaced by U+FFFD; `replaced_count` (when given) receives how many were replaced.
std::string repair_utf8(std::string_view bytes, std::size_t* replaced_count = nullptr);

// Answers whether `text` holds a C0 control (U+0000 to U+001F, tab and line breaks included),
// U+FFFE or U+FFFF: characters no field value of the player keeps.
bool has_control_characters(std::string_view text);

// Answers `text` with each C0 control, U+FFFE and U+FFFF replaced by a space, so that a field
// can neither break a line of the output nor make an XML page invalid.
std::string field_text(std::string_view text);

}  // namespace vantory::player
