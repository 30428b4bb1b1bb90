#pragma once
// Substring search in time linear in the texts, so a hostile needle cannot stall a script.
#include <cstddef>
#include <string_view>

namespace vantory::player {

// Answers the byte offset of the first `needle` in `haystack` at or after `from`, or npos.
// `needle` must not be empty.
std::size_t find_text(std::string_view haystack, std::string_view needle, std::size_t from);

}  // namespace vantory::player
