#include "player/readers/load_inputs.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>

#include "player/readers/audio_tags.h"
#include "player/readers/folder_scan.h"
#include "player/readers/location.h"
#include "player/readers/reader_registry.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

// An entry on its way into the playlist, with where it came from for later warnings.
struct pending_entry {
    playlist_entry entry;
    std::string source;     // the playlist or file that gave it, as the user named it
    std::size_t line = 0;   // its line in that playlist; 0 for audio files
    bool from_playlist = false;
    bool keep = true;
};

bool read_whole_file(const std::string& path, std::string& bytes, std::string& problem) {
    errno = 0;
    std::ifstream file(fs::u8path(path), std::ios::binary);
    if (!file) {
        problem = "cannot open: " + std::generic_category().message(errno != 0 ? errno : EIO);
        return false;
    }
    // Read in blocks rather than by size, so that pipes and devices work too.
    bytes.clear();
    char block[65536];
    while (file.read(block, sizeof block) || file.gcount() > 0) bytes.append(block, static_cast<std::size_t>(file.gcount()));
    if (file.bad()) {
        problem = "read error";
        return false;
    }
    return true;
}

bool can_open(const std::string& path, std::string& problem) {
    errno = 0;
    std::ifstream file(fs::u8path(path), std::ios::binary);
    if (file) return true;
    problem = "cannot open: " + std::generic_category().message(errno != 0 ? errno : EIO);
    return false;
}

bool audio_suffix_wanted(std::string_view path) { return has_audio_suffix(path); }

class input_loader {
public:
    input_loader(const load_options& options, diagnostics& report) : options_(options), report_(report) {}

    bool add_input(const std::string& name) {
        if (name.empty()) {
            report_.error("(empty input)", "an input must name a file or folder");
            return false;
        }
        const std::string path = absolute_clean_path(name);
        std::error_code error;
        const fs::file_status status = fs::status(fs::u8path(path), error);
        if (!fs::exists(status)) {
            const bool missing = !error || error == std::errc::no_such_file_or_directory;
            report_.error(name, missing ? "no such file or folder" : "cannot open: " + error.message());
            return false;
        }
        if (fs::is_directory(status)) return add_folder(name, path);
        if (const playlist_reader* reader = find_playlist_reader(path)) return add_playlist(*reader, name, path);
        return add_audio_file(name, path);
    }

    // Reads the tags of every entry that wants them, then hands the kept entries over.
    void finish(std::vector<playlist_entry>& playlist) {
        std::vector<pending_entry*> wanting;
        for (pending_entry& pending : pending_) {
            if (wants_tags(pending)) wanting.push_back(&pending);
        }
        bool reported = false;
        for (std::size_t index = 0; index < wanting.size(); ++index) {
            read_tags(*wanting[index]);
            if (options_.progress && options_.progress_interval > 0 && (index + 1) % options_.progress_interval == 0) {
                options_.progress({load_progress::stage::reading_tags, index + 1, wanting.size()});
                reported = true;
            }
        }
        if (reported && wanting.size() % options_.progress_interval != 0) {
            options_.progress({load_progress::stage::reading_tags, wanting.size(), wanting.size()});
        }
        playlist.reserve(playlist.size() + pending_.size());
        for (pending_entry& pending : pending_) {
            if (pending.keep) playlist.push_back(std::move(pending.entry));
        }
        pending_.clear();
    }

    // Finishes a progress line that the folder scan started.
    void finish_scanning() {
        if (scan_reported_ && found_files_ % options_.progress_interval != 0) {
            options_.progress({load_progress::stage::scanning_folders, found_files_, 0});
        }
    }

private:
    bool add_folder(const std::string& name, const std::string& path) {
        if (!audio_files_supported()) {
            report_.error(name, "folders cannot be read: this build reads no audio files");
            return false;
        }
        std::error_code error;
        fs::directory_iterator probe(fs::u8path(path), error);
        if (error) {
            report_.error(name, "cannot open the folder: " + error.message());
            return false;
        }
        std::function<void()> found;
        if (options_.progress && options_.progress_interval > 0) {
            found = [&] {
                if (++found_files_ % options_.progress_interval != 0) return;
                options_.progress({load_progress::stage::scanning_folders, found_files_, 0});
                scan_reported_ = true;
            };
        }
        const std::vector<std::string> files = list_files_below(path, name, audio_suffix_wanted, report_, found);
        const std::string shown_folder = !name.empty() && name.back() == '/' ? name : name + "/";
        for (const std::string& relative : files) {
            pending_entry pending;
            pending.entry.location = shown_folder + relative;
            pending.entry.resolved = path == "/" ? path + relative : path + "/" + relative;
            pending.source = pending.entry.location;
            pending_.push_back(std::move(pending));
        }
        return true;
    }

    bool add_playlist(const playlist_reader& reader, const std::string& name, const std::string& path) {
        std::string bytes;
        std::string problem;
        if (!read_whole_file(path, bytes, problem)) {
            report_.error(name, problem);
            return false;
        }
        std::vector<read_entry> entries;
        if (!reader.read({name, path, bytes}, entries, report_)) return false;
        for (read_entry& found : entries) {
            pending_entry pending;
            pending.entry = std::move(found.entry);
            pending.source = name;
            pending.line = found.line;
            pending.from_playlist = true;
            pending_.push_back(std::move(pending));
        }
        return true;
    }

    bool add_audio_file(const std::string& name, const std::string& path) {
        if (!audio_files_supported()) {
            report_.error(name, "not a playlist, and audio files cannot be read: this build reads no audio files");
            return false;
        }
        if (!has_audio_suffix(path)) {
            report_.error(name, "not a playlist or an audio file of a known type");
            return false;
        }
        std::string problem;
        if (!can_open(path, problem)) {
            report_.error(name, problem);
            return false;
        }
        pending_entry pending;
        pending.entry.location = name;
        pending.entry.resolved = path;
        pending.source = name;
        pending_.push_back(std::move(pending));
        return true;
    }

    bool wants_tags(const pending_entry& pending) const {
        if (!pending.from_playlist) return true;
        if (options_.no_tags || has_url_scheme(pending.entry.resolved) || !has_audio_suffix(pending.entry.resolved)) {
            return false;
        }
        std::error_code error;
        return fs::is_regular_file(fs::status(fs::u8path(pending.entry.resolved), error));
    }

    void read_tags(pending_entry& pending) {
        audio_tags tags;
        const audio_read_status status = read_audio_tags(pending.entry.resolved, tags);
        if (status != audio_read_status::read) {
            const char* why = status == audio_read_status::corrupt ? "corrupt audio file (no sample rate)"
                                                                   : "cannot be read as audio";
            if (pending.from_playlist) {
                // The playlist's own text still describes the entry, so it stays.
                report_.warning(pending.source, pending.line,
                                "tags of \"" + pending.entry.location + "\" not read: " + why);
            } else {
                report_.warning(pending.source, std::string("skipped: ") + why);
                pending.keep = false;
            }
            return;
        }
        for (auto& [key, value] : tags.fields) pending.entry.fields[key] = std::move(value);
        if (!std::isnan(tags.length)) pending.entry.length = tags.length;
    }

    const load_options& options_;
    diagnostics& report_;
    std::vector<pending_entry> pending_;
    std::size_t found_files_ = 0;  // audio files found in folders so far, while progress is wanted
    bool scan_reported_ = false;
};

}  // namespace

bool load_inputs(const std::vector<std::string>& inputs, const load_options& options,
                 std::vector<playlist_entry>& playlist, diagnostics& report) {
    input_loader loader(options, report);
    bool all_read = true;
    for (const std::string& input : inputs) all_read = loader.add_input(input) && all_read;
    loader.finish_scanning();
    loader.finish(playlist);
    return all_read;
}

}  // namespace vantory::player
