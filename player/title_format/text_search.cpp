#include "player/title_format/text_search.h"

#include <vector>

namespace vantory::player {
namespace {

// Short needles: the library search costs at most needle-length steps per byte.
constexpr std::size_t short_needle_bytes = 16;

}  // namespace

std::size_t find_text(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (needle.size() <= short_needle_bytes) return haystack.find(needle, from);
    if (from > haystack.size() || haystack.size() - from < needle.size()) return std::string_view::npos;
    // Knuth-Morris-Pratt; the table is kept per thread so repeated searches allocate nothing.
    thread_local std::vector<std::size_t> border;
    border.assign(needle.size() + 1, 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k]) k = border[k];
        if (needle[i] == needle[k]) ++k;
        border[i + 1] = k;
    }
    for (std::size_t i = from, matched = 0; i < haystack.size(); ++i) {
        while (matched > 0 && haystack[i] != needle[matched]) matched = border[matched];
        if (haystack[i] == needle[matched]) ++matched;
        if (matched == needle.size()) return i + 1 - needle.size();
    }
    return std::string_view::npos;
}

}  // namespace vantory::player
