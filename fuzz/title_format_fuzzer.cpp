// The title-formatting language: any script compiled, and evaluated for an entry of any fields;
// a script that takes the direct path gives the interpreter's text and truth.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_property.h"
#include "fuzz/fuzz_text.h"
#include "player/text/text_decoding.h"
#include "player/title_format/title_format.h"

namespace vantory::fuzz {
namespace {

using player::playlist_entry;

playlist_entry make_entry(FuzzedDataProvider& provider, bool& all_valid_utf8) {
    static const char* const names[] = {"artist", "title", "album", "album artist", "tracknumber", "date"};
    playlist_entry entry;
    for (const char* name : names) {
        if (!provider.ConsumeBool()) continue;
        entry.fields[name] = provider.ConsumeRandomLengthString(64);
        all_valid_utf8 = all_valid_utf8 && player::is_valid_utf8(entry.fields[name]);
    }
    entry.location = provider.ConsumeRandomLengthString(64);
    entry.resolved = provider.ConsumeBool() ? std::string() : provider.ConsumeRandomLengthString(64);
    all_valid_utf8 = all_valid_utf8 && player::is_valid_utf8(entry.location) && player::is_valid_utf8(entry.resolved);
    entry.length = provider.ConsumeFloatingPoint<double>();  // any double: NaN, infinite, negative
    return entry;
}

void check(const std::string& script, const player::title_format_context& context, bool all_valid_utf8) {
    const player::title_format_script compiled = player::compile_title_format(script);
    const player::compile_result& result = compiled.result();
    VANTORY_FUZZ_REQUIRE(result.ok == (result.offset == -1));
    VANTORY_FUZZ_REQUIRE(result.ok == result.description.empty());
    VANTORY_FUZZ_REQUIRE(result.offset <= int64_t(script.size()));  // characters never outnumber bytes

    std::string text;
    const bool truth = compiled.evaluate(context, text);
    VANTORY_FUZZ_REQUIRE(text.size() <= player::max_text_bytes);
    if (all_valid_utf8) VANTORY_FUZZ_REQUIRE(player::is_valid_utf8(text));

    // The answer depends on the script and the entry only: not on what `out` held before, nor
    // on which copy of the script runs.
    std::string reused = "text left from an earlier line";
    const player::title_format_script copy = compiled;
    VANTORY_FUZZ_REQUIRE(copy.evaluate(context, reused) == truth);
    VANTORY_FUZZ_REQUIRE(reused == text);

    if (compiled.has_direct_path()) {
        std::string interpreted = "text left from an earlier line";
        VANTORY_FUZZ_REQUIRE(compiled.evaluate_by_interpreter(context, interpreted) == truth);
        VANTORY_FUZZ_REQUIRE(interpreted == text);
    }
}

}  // namespace
}  // namespace vantory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The script runs to the first NUL, as the NUL-terminated specs the player compiles do;
    // the bytes after it make the entry, so a seed can be a plain script.
    const std::string script = vantory::fuzz::text_before_nul(data, size);
    const std::size_t entry_start = script.size() < size ? script.size() + 1 : size;
    FuzzedDataProvider provider(data + entry_start, size - entry_start);
    const int32_t total = provider.ConsumeIntegralInRange<int32_t>(0, 100000);
    const int32_t number = provider.ConsumeIntegralInRange<int32_t>(0, total);
    bool all_valid_utf8 = vantory::player::is_valid_utf8(script);
    const vantory::player::playlist_entry entry = vantory::fuzz::make_entry(provider, all_valid_utf8);
    const vantory::player::title_format_context context{entry, number, total};
    vantory::fuzz::check(script, context, all_valid_utf8);
    return 0;
}
