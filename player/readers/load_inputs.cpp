#include "player/readers/load_inputs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <utility>

#include "player/location.h"
#include "player/readers/audio_tags.h"
#include "player/readers/file_bytes.h"
#include "player/readers/folder_scan.h"
#include "player/readers/in_order_pool.h"
#include "player/readers/reader_registry.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

// An entry of this load that may get the tags of its audio file, with where it came from for
// the warning when they cannot be read.
struct tag_candidate {
    std::size_t index;                      // in the playlist
    const std::string* playlist = nullptr;  // the playlist that named it, as the user named it;
                                            // null for an audio file, which names itself
    std::size_t line = 0;                   // its line in that playlist
};

bool can_open(const std::string& path, std::string& problem) {
    errno = 0;
    std::ifstream file(fs::u8path(path), std::ios::binary);
    if (file) return true;
    problem = "cannot open: " + std::generic_category().message(errno != 0 ? errno : EIO);
    return false;
}

bool audio_suffix_wanted(std::string_view path) { return has_audio_suffix(path); }

// Appends entries straight to the playlist, and remembers which of them may want tags.
class input_loader final : private entry_sink {
public:
    input_loader(const load_options& options, compact_playlist& playlist, diagnostics& report)
        : options_(options), report_(report), playlist_(playlist) {}

    bool add_input(const std::string& name) {
        if (name.empty()) {
            report_.error("(empty input)", "an input must name a file or folder");
            return false;
        }
        if (name == "-") return add_standard_input();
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

    // Reads the tags of every entry that wants them, on `options_.jobs` threads, then drops
    // the audio files that could not be read. Tags are applied, warnings recorded and progress
    // reported in playlist order, as one thread would.
    void finish() {
        std::vector<const tag_candidate*> wanting;
        for (const tag_candidate& candidate : candidates_) {
            if (wants_tags(candidate)) wanting.push_back(&candidate);
        }
        const std::size_t jobs = std::max<std::size_t>(1, std::min(options_.jobs, wanting.size()));
        struct read_result {
            audio_read_status status = audio_read_status::unreadable;
            audio_tags tags;
        };
        // The pool's window, one slot per item in it: a few files ahead for each thread.
        std::vector<read_result> results(std::max<std::size_t>(1, std::min(jobs * 32, wanting.size())));
        bool reported = false;
        const auto work = [&](std::size_t item) {
            // Only the file is read here: the entry, shared with the applying thread, is not touched.
            read_result& result = results[item % results.size()];
            result.status = read_audio_tags(playlist_.resolved(wanting[item]->index), result.tags);
        };
        const auto apply = [&](std::size_t item) {
            read_result& result = results[item % results.size()];
            apply_tags(*wanting[item], result.status, result.tags);
            result.tags = audio_tags();
            const std::size_t done = item + 1;
            if (options_.progress && options_.progress_interval > 0 && done % options_.progress_interval == 0) {
                options_.progress({load_progress::stage::reading_tags, done, wanting.size()});
                reported = true;
            }
        };
        run_in_order(wanting.size(), jobs, results.size(), work, apply);
        if (reported && wanting.size() % options_.progress_interval != 0) {
            options_.progress({load_progress::stage::reading_tags, wanting.size(), wanting.size()});
        }
        drop_unreadable();
    }

    // Finishes a progress line that the folder scan started.
    void finish_scanning() {
        if (scan_reported_ && found_files_ % options_.progress_interval != 0) {
            options_.progress({load_progress::stage::scanning_folders, found_files_, 0});
        }
    }

private:
    // Makes room for `count` more entries, growing geometrically over many inputs.
    void make_room(std::size_t count) {
        playlist_.reserve(playlist_.size() + count);
    }

    void add_audio_entry(std::string location, std::string resolved) {
        candidates_.push_back({playlist_.size()});
        playlist_entry entry;
        entry.location = std::move(location);
        entry.resolved = std::move(resolved);
        playlist_.append(entry);
    }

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
        make_room(files.size());
        for (const std::string& relative : files) {
            add_audio_entry(shown_folder + relative, path == "/" ? path + relative : path + "/" + relative);
        }
        return true;
    }

    bool add_playlist(const playlist_reader& reader, const std::string& name, const std::string& path) {
        file_bytes file;
        std::string problem;
        if (!file.load(path, problem)) {
            report_.error(name, problem);
            return false;
        }
        return read_playlist(reader, name, path, file.bytes());
    }

    bool read_playlist(const playlist_reader& reader, const std::string& name, const std::string& path,
                       std::string_view bytes) {
        // The reader hands its entries to expect() and add() below.
        const std::size_t first_entry = playlist_.size();
        const std::size_t first_candidate = candidates_.size();
        reading_ = &name;
        if (!reader.read_into({name, path, bytes}, *this, report_)) {
            playlist_.truncate(first_entry);
            candidates_.resize(first_candidate);
            return false;
        }
        return true;
    }

    // Standard input is read like a playlist file named "-" in the current folder.
    bool add_standard_input() {
        static const std::string name = standard_input_name;
        if (read_standard_input_) {
            report_.error(name, "standard input can be read only once (\"-\" is given twice)");
            return false;
        }
        read_standard_input_ = true;
        file_bytes input;
        std::string problem;
        if (!input.load_standard_input(problem)) {
            report_.error(name, problem);
            return false;
        }
        const playlist_reader& reader =
            options_.standard_input_reader ? *options_.standard_input_reader : *find_playlist_reader_by_name("M3U");
        return read_playlist(reader, name, absolute_clean_path("-"), input.bytes());
    }

    void expect(std::size_t count) override { make_room(count); }

    void add(playlist_entry&& entry, std::size_t line) override {
        // Only a local path with an audio file's suffix can have tags; whether the file exists
        // is asked later, and only when tags are wanted at all.
        const std::string& resolved = entry.resolved;
        if (!options_.no_tags && is_local_path(resolved) && has_audio_suffix(resolved)) {
            candidates_.push_back({playlist_.size(), reading_, line});
        }
        playlist_.append(entry);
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
        make_room(1);
        add_audio_entry(name, path);
        return true;
    }

    // Audio files always want their tags; entries of playlists when their file exists.
    bool wants_tags(const tag_candidate& candidate) {
        if (candidate.playlist == nullptr) return true;
        const std::string resolved = playlist_.resolved(candidate.index);
        const std::size_t last_separator = resolved.rfind('/');
        if (last_separator != std::string::npos &&
            !folder_exists(std::string_view(resolved).substr(0, last_separator + 1))) {
            return false;
        }
        std::error_code error;
        return fs::is_regular_file(fs::status(fs::u8path(resolved), error));
    }

    // Playlists name many files in few folders: a missing folder is found out once, not once
    // for each of its files. `folder` ends in its separator.
    bool folder_exists(std::string_view folder) {
        const auto known = folders_.find(folder);
        if (known != folders_.end()) return known->second;
        std::error_code error;
        const bool exists = fs::is_directory(fs::status(fs::u8path(folder), error));
        folders_.emplace(std::string(folder), exists);
        return exists;
    }

    // Gives the entry of `candidate` what reading its file gave, or warns that it gave nothing.
    void apply_tags(const tag_candidate& candidate, audio_read_status status, const audio_tags& tags) {
        const std::string_view location = playlist_.location(candidate.index);
        if (status != audio_read_status::read) {
            const char* why = status == audio_read_status::corrupt ? "corrupt audio file (no sample rate)"
                                                                   : "cannot be read as audio";
            if (candidate.playlist != nullptr) {
                // The playlist's own text still describes the entry, so it stays.
                report_.warning(*candidate.playlist, candidate.line,
                                "tags of \"" + std::string(location) + "\" not read: " + why);
            } else {
                report_.warning(location, std::string("skipped: ") + why);
                unreadable_.push_back(candidate.index);
            }
            return;
        }
        if (!tags.fields.empty()) {
            field_list fields = playlist_.fields(candidate.index);
            for (const auto& [key, value] : tags.fields) fields.set(key, value);
            playlist_.set_fields(candidate.index, fields);
        }
        if (!std::isnan(tags.length)) playlist_.set_length(candidate.index, tags.length);
    }

    // Removes the entries `unreadable_` lists (in playlist order), keeping the others' order.
    void drop_unreadable() {
        playlist_.remove(unreadable_);
        unreadable_.clear();
    }

    const load_options& options_;
    diagnostics& report_;
    compact_playlist& playlist_;
    std::vector<tag_candidate> candidates_;  // in playlist order
    const std::string* reading_ = nullptr;   // the playlist being read, as the user named it
    std::vector<std::size_t> unreadable_;    // audio files to drop, in playlist order
    std::map<std::string, bool, std::less<>> folders_;  // local folders, by whether they exist
    std::size_t found_files_ = 0;  // audio files found in folders so far, while progress is wanted
    bool scan_reported_ = false;
    bool read_standard_input_ = false;
};

}  // namespace

bool load_inputs(const std::vector<std::string>& inputs, const load_options& options,
                 compact_playlist& playlist, diagnostics& report) {
    input_loader loader(options, playlist, report);
    bool all_read = true;
    for (const std::string& input : inputs) all_read = loader.add_input(input) && all_read;
    loader.finish_scanning();
    loader.finish();
    return all_read;
}

}  // namespace vantory::player
