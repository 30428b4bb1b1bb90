/*
 * Runs a save prompt as a line-by-line exchange over two streams. The filter is parsed into types,
 * a number picks one when there are several, and then names are asked for until one is accepted.
 * Each question goes through one helper that fails at the end of input, and that failure travels
 * up as a cancel. The caller's path is written only on acceptance, so a cancel leaves it as it
 * was.
 */
#include "player/services/terminal_dialog.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "player/services/file_types.h"

namespace vantory::player {

namespace {

// Reads one line; answers false at the end of input with nothing read.
bool read_line(std::FILE* in, std::string& line) {
    line.clear();
    int c = std::fgetc(in);
    // An empty line is still an answer; only an end of input before the first character is a
    // failure, so a last line without a newline counts.
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = std::fgetc(in)) line += char(c);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

bool ask(std::FILE* in, std::FILE* out, const char* question, std::string& answer) {
    std::fputs(question, out);
    // The question ends without a newline, so a buffered stream could hold it back while the read
    // waits.
    std::fflush(out);
    return read_line(in, answer);
}

bool exists(const std::string& utf8_path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::u8path(utf8_path), error);
}

// Asks for one of `count` numbered types until the answer is one; empty is the first.
bool choose_type(std::FILE* in, std::FILE* out, std::size_t count, std::size_t& chosen) {
    const std::string question = "  file type [1-" + std::to_string(count) + ", default 1]: ";
    for (std::string answer; ask(in, out, question.c_str(), answer);) {
        if (answer.empty()) {
            chosen = 0;
            return true;
        }
        // Four digits at most keep stoul from throwing on overflow; "0002" passes as 2, while "0"
        // and "-1" ask again.
        if (answer.size() <= 4 && answer.find_first_not_of("0123456789") == std::string::npos) {
            const std::size_t number = std::stoul(answer);
            if (number >= 1 && number <= count) {
                chosen = number - 1;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

std::string expand_home_folder(const std::string& path) {
    // A bare "~" or "~name" does not match and stays as typed.
    if (path.compare(0, 2, "~/") != 0) return path;
#if defined(_WIN32)
    const char* home = std::getenv("USERPROFILE");
#else
    const char* home = std::getenv("HOME");
#endif
    if (!home || !*home) return path;
    std::string expanded = home;
    if (expanded.back() != '/' && expanded.back() != '\\') expanded += '/';
    return expanded + path.substr(2);
}

bool prompt_for_path(std::FILE* in, std::FILE* out, const std::string& title, const std::string& filter,
                     std::string& path) {
    std::fprintf(out, "%s\n", title.c_str());
    const std::vector<file_type> types = parse_file_types(filter);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::string line = "  " + std::to_string(i + 1) + ") " + describe_file_type(types[i]) + "\n";
        std::fputs(line.c_str(), out);
    }
    std::size_t chosen = 0;
    if (types.size() > 1 && !choose_type(in, out, types.size(), chosen)) return false;
    std::vector<std::string> extensions;
    if (!types.empty()) extensions = extensions_of(types[chosen]);

    for (std::string answer; ask(in, out, "  file name (empty to cancel): ", answer);) {
        if (answer.empty()) return false;
        std::string candidate = expand_home_folder(answer);
        // Added before the existence check, so the check and the question concern the final name.
        if (!has_any_extension(candidate) && !extensions.empty()) candidate += extensions.front();
        if (exists(candidate)) {
            std::string replace;
            const std::string question = "  " + candidate + " exists; replace? [y/N] ";
            if (!ask(in, out, question.c_str(), replace)) return false;
            if (replace != "y" && replace != "Y" && replace != "yes") continue;
        }
        path = candidate;
        return true;
    }
    return false;
}

}  // namespace vantory::player
