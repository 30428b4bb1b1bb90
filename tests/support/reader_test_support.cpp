/*
 * Runs the loader over files a test has written and renders entries and diagnostics as stable
 * text, with the folder's path masked and details that vary left out by option. A load can also
 * run in a forked child that has given up root, which sends its dump back through a pipe and its
 * outcome as an exit status. Tagged FLAC inputs are made by rebuilding the metadata blocks of an
 * existing file, so no encoder has to run for each.
 */
#include "tests/support/reader_test_support.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace vantory::player::testing {

namespace fs = std::filesystem;

temp_folder::temp_folder() {
    std::string pattern = (fs::temp_directory_path() / "vantory-readers-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

temp_folder::~temp_folder() {
    std::error_code error;
    // A test may have taken rights away from the folder to provoke a load error; without them its
    // contents could not be removed.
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
    compact_playlist playlist;
    result.ok = load_inputs(inputs, options, playlist, result.report);
    // The loader fills a compact playlist, and each entry is taken out as a plain one so that
    // tests and the dump can read its members directly.
    for (std::size_t index = 0; index < playlist.size(); ++index) result.entries.push_back(playlist.entry(index));
    return result;
}

namespace {

std::string shown(std::string text, const std::string& folder) {
    // The search goes on from the replaced spot, so several paths in one text, as in a diagnostic
    // naming two files, are all masked.
    for (std::size_t at = text.find(folder); !folder.empty() && at != std::string::npos; at = text.find(folder, at)) {
        text.replace(at, folder.size(), "$DIR");
    }
    return text;
}

std::string number_text(double value) {
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

bool is_audio_property(std::string_view name) {
    return name == "channels" || name == "codec" || name == "samplerate";
}

bool depends_on_the_encoder(std::string_view name) { return name == "bitrate" || name == "filesize"; }

}  // namespace

std::string dump(const load_result& result, const std::string& folder, const dump_options& parts) {
    std::string out;
    for (std::size_t index = 0; index < result.entries.size(); ++index) {
        const playlist_entry& entry = result.entries[index];
        out += "#" + std::to_string(index + 1) + " " + shown(entry.location, folder) + "\n";
        out += "  resolved " + shown(entry.resolved, folder) + "\n";
        if (!parts.lengths_and_fields) continue;
        // NaN marks an entry without a length, which gets no length line.
        if (!std::isnan(entry.length)) out += "  length " + number_text(entry.length) + "\n";
        for (const auto& [name, value] : entry.fields) {
            if (depends_on_the_encoder(name)) continue;
            if (parts.audio_properties || !is_audio_property(name)) out += "  " + name + " " + shown(value, folder) + "\n";
        }
    }
    for (const diagnostic& item : result.report.items()) {
        // The text is matched by its ending, so it has to follow the loader's wording exactly or
        // these lines show up in the dumps. The size comparison keeps the subtraction from
        // wrapping below zero on shorter texts.
        const std::string_view missing = " not found; kept with the playlist's text";
        if (!parts.missing_files && item.text.size() > missing.size() &&
            item.text.compare(item.text.size() - missing.size(), missing.size(), missing) == 0) {
            continue;
        }
        out += item.severity == diagnostic::kind::error ? "error " : "warning ";
        out += shown(item.text, folder) + "\n";
    }
    return out;
}

std::string load_and_dump(const std::string& path, const std::string& folder, const load_options& options,
                          const dump_options& parts) {
    return dump(load({path}, options), folder, parts);
}

dumped_load load_and_dump_unprivileged(const temp_folder& folder, const std::vector<std::string>& inputs,
                                       const load_options& options) {
    // File modes already bind a process that is not root, so the load can run right here.
    if (geteuid() != 0) {
        const load_result result = load(inputs, options);
        return {result.ok, dump(result, folder.path())};
    }
    constexpr uid_t nobody = 65534;
    // mkdtemp makes the folder with mode 0700, which would stop the other user at the door. This
    // sets it to 0755.
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(ends[0]);
        std::string text;
        // The exit status carries the outcome: 0 for a load that succeeded, 1 for one that failed,
        // 3 when root could not be given up, 4 when writing to the pipe failed.
        int status = 3;
        // The groups have to change before the user, because after setuid the process no longer
        // has the right to change them.
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0 || geteuid() == 0) {
            text = "cannot become user 65534: " + std::string(std::strerror(errno)) + "\n";
        } else {
            const load_result result = load(inputs, options);
            text = dump(result, folder.path());
            status = result.ok ? 0 : 1;
        }
        // A pipe may accept only part of the text at once, so the loop goes on from where the last
        // write stopped.
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t written = ::write(ends[1], text.data() + at, text.size() - at);
            if (written <= 0) _exit(4);
            at += std::size_t(written);
        }
        // _exit skips the exit handlers and the stdio buffers copied from the parent by fork,
        // which would otherwise run or be flushed a second time.
        _exit(status);
    }
    // While the parent holds a write end open, read never reports the end of the data and the loop
    // below would hang.
    close(ends[1]);
    dumped_load answer;
    char buffer[4096];
    // The pipe is drained before waiting for the child. A dump larger than the pipe's capacity
    // would otherwise leave the child blocked in write and the parent in waitpid.
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        answer.text.append(buffer, std::size_t(got));
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    answer.ok = code == 0;
    // Status 1 is an ordinary failed load, already described by its diagnostics; other nonzero
    // codes, and -1 for a child ended by a signal, are noted in the text.
    if (code != 0 && code != 1) answer.text += "(the unprivileged load ended with status " + std::to_string(code) + ")\n";
    return answer;
}

std::string with_tags(const std::string& flac, const std::vector<std::string>& tags) {
    // The Vorbis comment stores its numbers with the low byte first, so 258 becomes 02 01 00 00;
    // the FLAC block headers further down put the high byte first.
    const auto little_endian = [](uint32_t value) {
        std::string bytes(4, '\0');
        for (int at = 0; at < 4; ++at) bytes[std::size_t(at)] = char(value >> (8 * at) & 0xFF);
        return bytes;
    };
    // The layout is vendor length, vendor, tag count, then each tag after its length. The single
    // tag "A=b" gives 4 + 4 + 4 + 4 + 3 = 19 bytes.
    std::string comment = little_endian(4) + "test" + little_endian(uint32_t(tags.size()));
    for (const std::string& tag : tags) comment += little_endian(uint32_t(tag.size())) + tag;
    std::vector<std::pair<int, std::string>> blocks;
    // Skips the four bytes of the "fLaC" marker. Each block then has a four byte header: the top
    // bit marks the last block, the other seven give the kind, and three bytes give the size.
    // Input cut off inside a header makes at() throw.
    std::size_t at = 4;
    for (bool last = false; !last;) {
        const auto header = static_cast<unsigned char>(flac.at(at));
        last = (header & 0x80) != 0;
        const std::size_t size = std::size_t(static_cast<unsigned char>(flac.at(at + 1))) << 16 |
                                 std::size_t(static_cast<unsigned char>(flac.at(at + 2))) << 8 |
                                 static_cast<unsigned char>(flac.at(at + 3));
        const int kind = header & 0x7F;
        // Kind 1 is padding and kind 4 the old Vorbis comment; both are dropped.
        if (kind != 1 && kind != 4) blocks.emplace_back(kind, flac.substr(at + 4, size));
        at += 4 + size;
    }
    // This needs at least one kept block. FLAC requires the stream info to come first, so the
    // comment lands right after it.
    blocks.insert(blocks.begin() + 1, {4, comment});
    std::string out = "fLaC";
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const std::size_t size = blocks[index].second.size();
        // The last-block bit is set anew, since the block that carried it may have been dropped or
        // may no longer be at the end.
        out += char(blocks[index].first | (index + 1 == blocks.size() ? 0x80 : 0));
        out += char(size >> 16 & 0xFF);
        out += char(size >> 8 & 0xFF);
        out += char(size & 0xFF);
        out += blocks[index].second;
    }
    // `at` now stands just past the last metadata block, so the audio frames follow unchanged.
    return out + flac.substr(at);
}

bool have_program(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

bool run_command(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool xspf_available() {
    temp_folder folder;
    // An empty playlist in the XSPF namespace is the smallest probe: loading it tells whether the
    // format is read at all.
    return load({folder.write("probe.xspf", R"(<playlist xmlns="http://xspf.org/ns/0/"/>)")}).ok;
}

}  // namespace vantory::player::testing
