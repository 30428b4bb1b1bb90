// The natural order on any bytes: a sort may rely on it only if it is a strict total order.
// The input is three texts separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_property.h"
#include "player/text/natural_order.h"

namespace vantory::fuzz {
namespace {

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace
}  // namespace vantory::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace vantory::fuzz;
    using vantory::player::natural_compare;
    using vantory::player::natural_sort_key;
    std::vector<std::string> texts(1);
    for (std::size_t at = 0; at < size && texts.size() <= 3; ++at) {
        if (data[at] == 0) {
            texts.emplace_back();
        } else {
            texts.back().push_back(static_cast<char>(data[at]));
        }
    }
    texts.resize(3);
    std::vector<natural_sort_key> keys;
    for (const std::string& text : texts) keys.emplace_back(text);
    for (std::size_t a = 0; a < 3; ++a) {
        for (std::size_t b = 0; b < 3; ++b) {
            const int order = sign(natural_compare(texts[a], texts[b]));
            // Keys answer as the texts do; the order is antisymmetric; only the same bytes tie.
            VANTORY_FUZZ_REQUIRE(sign(compare(keys[a], keys[b])) == order);
            VANTORY_FUZZ_REQUIRE(sign(natural_compare(texts[b], texts[a])) == -order);
            VANTORY_FUZZ_REQUIRE((order == 0) == (texts[a] == texts[b]));
            for (std::size_t c = 0; c < 3; ++c) {
                // Transitive: a before b before c puts a before c.
                if (order < 0 && natural_compare(texts[b], texts[c]) < 0) {
                    VANTORY_FUZZ_REQUIRE(natural_compare(texts[a], texts[c]) < 0);
                }
            }
        }
    }
    return 0;
}
