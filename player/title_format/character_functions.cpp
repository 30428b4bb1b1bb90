// Functions that make characters from nothing: tabs, line breaks, code points and colour codes.
// Like literal text they are false.
#include "player/title_format/functions.h"
#include "player/title_format/utf8_text.h"

namespace vantory::player {
namespace {

// Both opens and closes a code written by $rgb, so the digits lie between two equal marks.
constexpr char colour_mark = '\x03';

// Keeps a part within two hex digits: without it `part >> 4` could index past the digit table.
int64_t clamp_colour(int64_t part) { return part < 0 ? 0 : part > 255 ? 255 : part; }

}  // namespace

bool function_tab(evaluation& run, call_arguments arguments) {
    const int64_t count = arguments.count == 0 ? 1 : run.run_number(arguments[0]);
    run.append("\t", count);
    return false;
}

bool function_crlf(evaluation& run, call_arguments) {
    run.append("\r\n");
    return false;
}

// Zero, negative values and those above 0x10FFFF write nothing; the range test comes before the
// cast, which would otherwise wrap large values.
bool function_char(evaluation& run, call_arguments arguments) {
    const int64_t value = run.run_number(arguments[0]);
    char bytes[4];
    const int length = value > 0 && value <= 0x10FFFF ? utf8_text::encode(uint32_t(value), bytes) : 0;
    run.append({bytes, std::size_t(length)});
    return false;
}

bool function_rgb(evaluation& run, call_arguments arguments) {
    static constexpr char hex_digits[] = "0123456789abcdef";
    // Room for exactly three parts: 1 + 3 * 2 + 1 = 8 bytes. $rgb(255,128,0) puts ff8000 between
    // the marks.
    char code[8] = {colour_mark};
    std::size_t length = 1;
    for (uint32_t i = 0; i < arguments.count; ++i) {
        const int64_t part = clamp_colour(run.run_number(arguments[i]));
        code[length++] = hex_digits[part >> 4];
        code[length++] = hex_digits[part & 15];
    }
    code[length++] = colour_mark;
    run.append({code, length});
    return false;
}

}  // namespace vantory::player
