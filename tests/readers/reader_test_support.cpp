/*
 * Gives the reader tests a folder to write inputs into, runs the loader over them and turns the
 * outcome into text to compare. A test writes its files through the folder object, loads the paths
 * it gets back, and passes the result and the folder's path to the dump. The dump masks that path,
 * because it differs on each run. The folder object has to outlive the load, since its destructor
 * deletes the files.
 */
#include "reader_test_support.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vantory::player::testing {

namespace fs = std::filesystem;

temp_folder::temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "vantory-readers-XXXXXX").string();
    // mkdtemp replaces the six X's inside the string it is given, so the final name can be copied
    // to the member only after the call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

temp_folder::~temp_folder() {
    // The error_code overloads keep a failed cleanup from throwing out of the destructor. The
    // owner's rights are added back first, since a folder whose mode a test has cut down could not
    // be emptied.
    std::error_code error;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
    fs::remove_all(path_, error);
}

std::string temp_folder::write(std::string_view relative, std::string_view bytes) const {
    const std::string path = *this / relative;
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
    return path;
}

std::string temp_folder::make_folder(std::string_view relative) const {
    const std::string path = *this / relative;
    fs::create_directories(path);
    return path;
}

load_result load(const std::vector<std::string>& inputs, const load_options& options) {
    load_result result;
    result.ok = load_inputs(inputs, options, result.entries, result.report);
    return result;
}

namespace {

std::string shown(std::string text, const std::string& folder) {
    // With folder /tmp/a, "/tmp/a/x.mp3" becomes "$DIR/x.mp3". An empty folder has to be ruled
    // out, because an empty string is found at every position and the loop would not end.
    for (std::size_t at = text.find(folder); !folder.empty() && at != std::string::npos; at = text.find(folder, at)) {
        text.replace(at, folder.size(), "$DIR");
    }
    return text;
}

std::string number_text(double value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // so 61.25 stays "61.25". It adds no terminator, hence the end pointer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

}  // namespace

std::string dump(const load_result& result, const std::string& folder) {
    std::string out;
    for (std::size_t index = 0; index < result.entries.size(); ++index) {
        const playlist_entry& entry = result.entries[index];
        out += "#" + std::to_string(index + 1) + " " + shown(entry.location, folder) + "\n";
        out += "  resolved " + shown(entry.resolved, folder) + "\n";
        if (!std::isnan(entry.length)) out += "  length " + number_text(entry.length) + "\n";
        for (const auto& [name, value] : entry.fields) out += "  " + name + " " + value + "\n";
    }
    for (const diagnostic& item : result.report.items()) {
        out += item.severity == diagnostic::kind::error ? "error " : "warning ";
        out += shown(item.text, folder) + "\n";
    }
    return out;
}

std::string load_and_dump(const std::string& path, const std::string& folder, const load_options& options) {
    return dump(load({path}, options), folder);
}

bool have_program(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

bool run_command(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace vantory::player::testing
