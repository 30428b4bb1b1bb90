// The plain-text format's `format_line` on any line, with any width and widest.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "export/line_text.h"
#include "formats/built_in_formats.h"
#include "fuzz/fuzz_property.h"
#include "fuzz/fuzz_text.h"

namespace vantory::fuzz {
namespace {

std::string formatted(const std::string& line, int32_t width, int32_t widest) {
    output_format* format = create_text_output_format();
    VANTORY_FUZZ_REQUIRE(format != nullptr);
    growable_string buffer(line.c_str());
    format->format_line(buffer, width, widest);
    VANTORY_FUZZ_REQUIRE(format->release() == 0);
    return std::string(buffer.get_text(), std::size_t(buffer.get_length()));
}

void check(const std::string& line, int32_t width, int32_t widest, bool width_measured) {
    const std::string out = formatted(line, width, widest);
    VANTORY_FUZZ_REQUIRE(out.find('\x03') == std::string::npos);
    VANTORY_FUZZ_REQUIRE(out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0);
    const std::string body = out.substr(0, out.size() - 2);

    const std::string visible = without_color_codes(line);
    const std::size_t padding = width < widest ? std::size_t(int64_t(widest) - width) : 0;
    const std::size_t tab = visible.rfind('\t');
    if (tab == std::string::npos) {
        VANTORY_FUZZ_REQUIRE(body == visible + std::string(padding, ' '));
    } else {
        // The text before the alignment point passes byte for byte, the last tab becomes the
        // padding and one space, and the rest is the tail's characters in their shortest form,
        // up to its first sequence that does not decode.
        const std::size_t spaces = padding + 1;
        VANTORY_FUZZ_REQUIRE(body.compare(0, tab, visible, 0, tab) == 0);
        VANTORY_FUZZ_REQUIRE(body.size() >= tab + spaces);
        VANTORY_FUZZ_REQUIRE(body.compare(tab, spaces, std::string(spaces, ' ')) == 0);
        const std::string rest = body.substr(tab + spaces);
        VANTORY_FUZZ_REQUIRE(is_shortest_form_throughout(rest));
        VANTORY_FUZZ_REQUIRE(decoded_values(rest) == decoded_values(visible.substr(tab + 1)));
    }

    // Measured the way the run measures it, a line that decodes throughout and whose spans
    // hold ASCII only reaches the widest width in characters (a kept tab counting as one).
    std::size_t decoded_bytes = 0;
    decoded_values(line, &decoded_bytes);
    if (width_measured && decoded_bytes == line.size() && !spans_hold_non_ascii(line)) {
        const int64_t reached = width < widest ? widest : width;
        VANTORY_FUZZ_REQUIRE(int64_t(decoded_values(body).size()) == reached);
    }
}

}  // namespace
}  // namespace vantory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    // Widths stay within a few thousand so that each run pads a few kilobytes at most.
    const bool width_measured = provider.ConsumeBool();
    int32_t widest = provider.ConsumeIntegralInRange<int32_t>(0, 2048);
    int32_t width = provider.ConsumeIntegralInRange<int32_t>(-2048, 2048);
    const std::string remaining = provider.ConsumeRemainingBytesAsString();
    const std::string line = vantory::fuzz::text_before_nul(reinterpret_cast<const uint8_t*>(remaining.data()),
                                                            remaining.size());
    if (width_measured) {
        // As the run does: the line's own visible width, and a widest never below it or 0.
        width = vantory::visible_width(line.c_str());
        if (width > widest) widest = width;
    }
    vantory::fuzz::check(line, width, widest, width_measured);
    return 0;
}
