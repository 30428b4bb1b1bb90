/*
 * Builds the message for a title format that failed to compile, walking the spec one UTF-8
 * character at a time to place the caret.
 */
#include "cli/script_error.h"

#include "player/services/messages.h"

namespace vantory::cli {

std::string describe_script_error(const std::string& option, const std::string& spec, const player::compile_result& result) {
    // The compiler counts characters; a byte that starts no UTF-8 sequence counts as one.
    std::string shown;
    // Counts columns of the text as shown, while `character` counts characters of the spec;
    // escapes make the two differ.
    std::size_t caret_column = 0;
    int32_t character = 0;
    for (std::size_t at = 0; at < spec.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(spec[at]);
        const std::size_t expected = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
        while (length < expected && at + length < spec.size() &&
               (static_cast<unsigned char>(spec[at + length]) & 0xC0) == 0x80) {
            ++length;
        }
        // A sequence cut short counts byte by byte: E2 82 before a letter makes two characters,
        // not one.
        if (length != expected) length = 1;
        const std::string piece = player::render_message_line("", spec.substr(at, length));
        // A tab shown as \t moves the caret two columns, a multi-byte character one.
        if (character < result.offset) caret_column += length == 1 ? piece.size() : 1;
        shown += piece;
        at += length;
        ++character;
    }
    // The offset counts from 0 and the message from 1: offset 8 reads "character 9".
    return player::render_message_line("vantory", "bad " + option + " at character " + std::to_string(result.offset + 1) +
                                                      ": " + result.description) +
           "\n  " + shown + "\n  " + std::string(caret_column, ' ') + "^\n";
}

}  // namespace vantory::cli
