#pragma once
// Text put into the man page's scdoc source as it is: scdoc's marks escaped.
#include <string>
#include <string_view>

namespace vantory::cli {

inline std::string scdoc_escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '*' || c == '_' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace vantory::cli
