// The HTML format's `format_line` on any line, with any width and widest.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/built_in_formats.h"
#include "fuzz/fuzz_property.h"
#include "fuzz/fuzz_text.h"

namespace vantory::fuzz {
namespace {

// Each call makes its own format and gives up the one reference it holds; `release` must then
// answer 0, so a reference left behind by `format_line` is a finding. The result is copied by the
// buffer's length, so a NUL inside it would reach the checks.
std::string formatted(const std::string& line, int32_t width, int32_t widest) {
    output_format* format = create_html_output_format();
    VANTORY_FUZZ_REQUIRE(format != nullptr);
    growable_string buffer(line.c_str());
    format->format_line(buffer, width, widest);
    VANTORY_FUZZ_REQUIRE(format->release() == 0);
    return std::string(buffer.get_text(), std::size_t(buffer.get_length()));
}

// Reads the three entities back; answers false at an "&" that begins none of them.
bool unescape(const std::string& text, std::string& out) {
    static const struct {
        const char* entity;
        char character;
    } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
    // One pass from left to right, and a character read back is not looked at again: "&amp;lt;"
    // gives "&lt;", not "<".
    out.clear();
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] != '&') {
            out.push_back(text[at++]);
            continue;
        }
        bool known = false;
        for (const auto& row : entities) {
            const std::string entity = row.entity;
            // `compare` clamps to what is left of `text`, so an entity cut short at the end, such
            // as "&am", matches no row.
            if (text.compare(at, entity.size(), entity) == 0) {
                out.push_back(row.character);
                at += entity.size();
                known = true;
                break;
            }
        }
        if (!known) return false;
    }
    return true;
}

void check(const std::string& line, int32_t width, int32_t widest) {
    const std::string out = formatted(line, width, widest);
    const std::string line_end = "<br />\r\n";
    // The size comes first: on a shorter output the subtraction would wrap.
    VANTORY_FUZZ_REQUIRE(out.size() >= line_end.size() &&
                         out.compare(out.size() - line_end.size(), line_end.size(), line_end) == 0);
    VANTORY_FUZZ_REQUIRE(out.find('\x03') == std::string::npos);
    const std::string body = out.substr(0, out.size() - line_end.size());
    VANTORY_FUZZ_REQUIRE(body.find_first_of("<>") == std::string::npos);
    std::string text;
    VANTORY_FUZZ_REQUIRE(unescape(body, text));  // every "&" begins &amp; &lt; or &gt;
    // Spans go before trailing spaces: "a", space, a span, space becomes "a" and two spaces, then
    // "a". The other order would leave one space.
    VANTORY_FUZZ_REQUIRE(text == without_trailing_spaces(without_color_codes(line)));
    // The widths play no part in the page.
    VANTORY_FUZZ_REQUIRE(formatted(line, widest, width) == out);
}

}  // namespace
}  // namespace vantory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const int32_t width = provider.ConsumeIntegral<int32_t>();
    const int32_t widest = provider.ConsumeIntegral<int32_t>();
    const std::string remaining = provider.ConsumeRemainingBytesAsString();
    // `formatted` passes the line as a C string, so it must hold no NUL, or `check` would expect
    // text the format never received.
    vantory::fuzz::check(vantory::fuzz::text_before_nul(reinterpret_cast<const uint8_t*>(remaining.data()),
                                                        remaining.size()),
                         width, widest);
    return 0;
}
