/*
 * Prints a prompt to one stream and reads a single line from another as the path. The filter is
 * taken apart by one splitter at two levels, first at '|' and then at ';'. The typed path is
 * handed back without being looked up.
 */
#include "player/terminal_dialog.h"

#include <vector>

namespace vantory::player {

namespace {

// Keeps empty parts, so labels and patterns stay in step, and returns at least one part even for
// an empty text.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

std::string describe_filter(const std::string& filter) {
    const std::vector<std::string> items = split(filter, '|');
    std::string described;
    // Takes label and patterns in pairs; a label left without patterns is dropped. An empty filter
    // makes one item, hence no pair and an empty description.
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        if (!described.empty()) described += ", ";
        std::string patterns;
        for (const std::string& pattern : split(items[i + 1], ';')) {
            if (!patterns.empty()) patterns += ", ";
            patterns += pattern;
        }
        described += items[i] + " (" + patterns + ")";
    }
    return described;
}

bool prompt_for_path(std::FILE* in, std::FILE* out, const std::string& title, const std::string& filter,
                     std::string& path) {
    std::fprintf(out, "%s\n", title.c_str());
    const std::string types = describe_filter(filter);
    if (!types.empty()) std::fprintf(out, "  file types: %s\n", types.c_str());
    std::fprintf(out, "  file name (empty to cancel): ");
    // The prompt ends without a newline, so a buffered stream might otherwise not show it before
    // the read waits.
    std::fflush(out);
    std::string answer;
    // `c` is an int so that EOF differs from a byte 0xFF. Text cut off by the end of input still
    // counts as an answer.
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in)) answer += char(c);
    // Done before the empty test, so a bare CR LF line cancels too; `path` is then left as it was.
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    if (answer.empty()) return false;
    path = answer;
    return true;
}

}  // namespace vantory::player
