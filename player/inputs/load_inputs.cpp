#include "player/inputs/load_inputs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "player/files/location.h"
#include "player/tags/audio_tags.h"
#include "player/tags/unread_audio_types.h"
#include "player/text/ascii.h"
#include "player/files/file_bytes.h"
#include "player/inputs/folder_scan.h"
#include "player/threads/in_order_pool.h"
#include "player/threads/thread_start.h"
#include "player/threads/threads_for_work.h"
#include "player/files/path_status.h"
#include "player/readers/reader_registry.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

// The fewest audio files worth a thread of their own: reading one costs some microseconds.
constexpr std::size_t files_per_thread = 64;

// The files of a folder scan whose entries a thread makes in one go: making an entry costs a
// few hundred nanoseconds, appending one made costs a record's worth.
constexpr std::size_t folder_entries_per_run = 256;

// How the audio files whose tags are read are cut into runs, a run being what a thread reads
// in one go. Run 0 is the first file alone: it is read on the loader's thread before any other
// starts (see audio_tags.h), and the others should not wait long for it. The runs after it are
// of one size: larger when there are many files, so that the threads meet seldom, and small
// enough that each thread has several. Toward the end each is a share of the files left, down
// to a few, so that the threads finish close together: the load goes on only once the last
// run is read, and runs of one size to the end kept it waiting for a thread that took the last
// whole run while the others had none left.
struct tag_runs {
    // `to_read` of the files are read (the others were read before): they decide the threads.
    tag_runs(std::size_t files, std::size_t jobs, std::size_t to_read)
        : threads(threads_for_work(to_read, files_per_thread, jobs)) {
        const std::size_t size = std::clamp<std::size_t>(files / (std::max<std::size_t>(1, jobs) * 8), 8, 256);
        constexpr std::size_t smallest = 4;
        firsts.push_back(0);
        for (std::size_t first = std::min<std::size_t>(1, files); first < files;) {
            firsts.push_back(first);
            const std::size_t left = files - first;
            const std::size_t next = threads > 1 ? std::min(size, std::max(smallest, left / (2 * threads))) : size;
            if (next < size) ++shrunk;
            first += std::min(next, left);
        }
        if (files > 0) firsts.push_back(files);
    }

    std::size_t count() const { return firsts.size() - 1; }
    // The first file of run `run`; the count of files for the run after the last.
    std::size_t first(std::size_t run) const { return firsts[run]; }

    const std::size_t threads;  // worth starting for them
    std::vector<std::size_t> firsts;  // of each run, and the count of files after them
    std::size_t shrunk = 0;           // runs smaller than the others, at the end
};

const playlist_reader& cue_sheet_reader() {
    static const playlist_reader& cue = *find_playlist_reader_by_name("CUE");
    return cue;
}

bool is_cue_sheet(std::string_view path) { return find_playlist_reader(path) == &cue_sheet_reader(); }

file_choice choose_audio_files(std::string_view path) {
    if (has_audio_suffix(path)) return file_choice::take;
    return has_unread_audio_suffix(path) ? file_choice::pass_over : file_choice::ignore;
}

// Audio files are asked about first: a folder holds many, and few sheets.
file_choice choose_audio_files_and_cue_sheets(std::string_view path) {
    if (has_audio_suffix(path) || is_cue_sheet(path)) return file_choice::take;
    return has_unread_audio_suffix(path) ? file_choice::pass_over : file_choice::ignore;
}

// The suffix of `path` in lower case, with its dot: what the summary of passed-over files counts.
std::string lower_suffix(std::string_view path) {
    std::string suffix(path.substr(path.rfind('.')));
    for (char& c : suffix) c = lower_ascii(c);
    return suffix;
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Tells whether local files are the file an export is to replace, asking the system as little
// as it may: once a folder is found missing, the files below it are not looked at one by one
// (playlists name many files of few folders).
class output_check {
public:
    explicit output_check(const output_guard* guard)
        : guard_(guard && guard->target.kind == path_kind::regular ? guard : nullptr) {}

    bool active() const { return guard_ != nullptr; }
    // The file the export is to replace, or null.
    const path_status* target() const { return guard_ ? &guard_->target : nullptr; }

    // Answers whether `status`, what the local path `resolved` names, is the output.
    bool is_output(const std::string& resolved, const path_status& status) {
        if (!guard_) return false;
        if (status.kind == path_kind::regular) return is_output_file(status);
        if (status.kind == path_kind::missing) note_missing(resolved);
        return false;
    }
    // The same for a file found to be a regular file, changing nothing: safe on any thread.
    bool is_output_file(const path_status& regular) const { return guard_ && regular.same_file(guard_->target); }
    // The same, looking at the path first where it must.
    bool is_output(const std::string& resolved) {
        if (!guard_ || below_missing_folder(resolved)) return false;
        return is_output(resolved, examine_path(resolved));
    }

private:
    bool below_missing_folder(const std::string& resolved) const {
        return !missing_folder_.empty() && resolved.compare(0, missing_folder_.size(), missing_folder_) == 0;
    }
    // `resolved` is missing: so may be its folder, once per folder asked.
    void note_missing(const std::string& resolved) {
        const std::size_t separator = resolved.rfind('/');
        if (separator == std::string::npos || separator == 0) return;
        const std::string_view folder(resolved.data(), separator + 1);
        if (folder == checked_folder_) return;
        checked_folder_.assign(folder);
        if (examine_path(std::string(folder.substr(0, separator))).kind == path_kind::missing) {
            missing_folder_ = checked_folder_;
        }
    }

    const output_guard* guard_;
    std::string missing_folder_;  // a folder known to be missing, ending in '/'
    std::string checked_folder_;  // the last folder asked about
};

// What `pending_file::read_before` says besides a problem's place.
constexpr std::uint32_t not_read_with_entry = UINT32_MAX;
constexpr std::uint32_t read_with_entry = UINT32_MAX - 1;

// Where an entry whose file is looked at after reading came from.
enum class origin : std::uint8_t { command_line, folder, playlist };

// An entry of this load whose local file is looked at once every input is read: for its tags,
// and (for a playlist's entries) whether it exists at all.
struct pending_file {
    std::size_t index;  // in the playlist
    origin from;
    bool read_tags;
    // Whether its tags were read as its entry was made (a folder's files, on threads), and
    // how that went: not_read_with_entry, read_with_entry, or where in `read_problems_` the
    // reason it could not be read is.
    std::uint32_t read_before;
    const std::string* playlist = nullptr;  // the playlist that named it, for a playlist's entry
    std::size_t line = 0;                   // its line in that playlist
};

// A CUE sheet found in a folder, read before the folder's entries are made: the audio files it
// names give way to its tracks.
struct folder_sheet {
    std::string name;  // as messages name it
    std::vector<read_entry> entries;
    diagnostics report;
    bool added = false;
};

// An input of the command line that may give no entry without failing: a folder or a playlist.
struct container_input {
    const std::string* name;
    bool folder;
    std::size_t first;  // its entries in the playlist before unreadable files are dropped
    std::size_t end;
};

// A playlist being read, for finding cycles and the nesting depth.
struct open_playlist {
    path_status status;
    std::string name;
};

// Whether a playlist's entry for a local audio file wants its file looked at after reading,
// and whether for its tags.
struct audio_entry_wants {
    bool pending;
    bool read_tags;
};

// An entry with a `cue start` is a part of its file too: a track that an XSPF time range names.
audio_entry_wants wants_of_audio_entry(const load_options& options, const playlist_reader& reader,
                                       const playlist_entry& entry) {
    const bool part = reader.entries_are_file_parts || entry.fields.find("cue start");
    const bool read_tags = !options.no_tags && !part;
    return {read_tags || options.warnings, read_tags};
}

// A part of a playlist read on a thread of its own: most entries (URLs and local audio files)
// are made into the playlist's compact form there; the others (playlists, folders, what may be
// either) are held as they are, for the loader to expand in order.
class loader_part final : public entry_part {
public:
    loader_part(compact_playlist& playlist, const load_options& options, const playlist_reader& reader)
        : kept_(playlist), options_(options), reader_(reader), output_(options.output) {}

    void add(playlist_entry&& entry, std::size_t line) override {
        const std::string& resolved = entry.resolved;
        const bool local = is_local_path(resolved);
        if (local && (find_playlist_reader(resolved) || !has_audio_suffix(resolved))) {
            items_.push_back({false, false, false, false, held_.size(), line});
            held_.push_back(std::move(entry));
            return;
        }
        // Looked at here, on the part's own thread, when no input may be the output.
        const bool output = local && output_.is_output(resolved);
        if (output && output_location_.empty()) output_location_ = entry.location;
        // A URL wants nothing looked at: its fields are not searched for a time range.
        const audio_entry_wants wants = local ? wants_of_audio_entry(options_, reader_, entry) : audio_entry_wants{false, false};
        items_.push_back({true, wants.pending, wants.read_tags, output, kept_.size(), line});
        kept_.append(entry);
    }
    void clear() override {
        items_.clear();
        held_.clear();
        kept_.clear();
        output_location_.clear();
    }

    struct item {
        bool kept;     // made into kept_; otherwise held in held_
        bool pending;  // a kept local audio file, to be looked at after reading
        bool read_tags;  // and its tags read
        bool output;   // a kept local file that is the export's output
        std::size_t index;
        std::size_t line;
    };
    std::vector<item> items_;
    std::vector<playlist_entry> held_;
    compact_playlist::part kept_;
    std::string output_location_;  // the location of the first item that is the output

private:
    const load_options& options_;
    const playlist_reader& reader_;
    output_check output_;
};

// Appends entries straight to the playlist, expands the playlists and folders that playlists
// name, and remembers which entries want their file looked at.
class input_loader final : private entry_sink {
public:
    input_loader(const load_options& options, compact_playlist& playlist, diagnostics& report)
        : options_(options), guard_(options.output), output_(options.output), top_report_(report), report_(&report),
          playlist_(playlist) {}

    // Adds the entries of the input `name`; answers false, after recording an error, when it
    // cannot be read, has more than `max_entries`, or memory runs out reading it (then it adds
    // nothing); false too when the output is found among what it reads or names.
    bool add_input(const std::string& name) {
        const std::size_t first = playlist_.size();
        const std::size_t first_pending = pending_.size();
        ++inputs_added_;
        container_ = container::none;
        input_first_ = first;
        over_limit_ = false;
        bool read = false;
        try {
            read = add_one_input(name);
        } catch (const std::bad_alloc&) {
            const std::size_t reached = playlist_.size() - first + 1;
            drop_input(first, first_pending);
            top_report_.add({diagnostic::kind::error, "out of memory while reading " + in_quotes(name) + " (entry " +
                                                          std::to_string(reached) + ")"});
            return false;
        }
        if (over_limit_) {
            drop_input(first, first_pending);
            top_report_.error(name, "not read: with what it includes it has more than " +
                                        std::to_string(options_.max_entries) + " entries, the most one input may add");
            return false;
        }
        if (read && container_ != container::none) {
            containers_.push_back({&names_.emplace_back(name), container_ == container::folder, first, playlist_.size()});
        }
        return read && !output_found();
    }

    bool output_found() const { return guard_ && !guard_->found.empty(); }

    // Names, once all is read, each folder and playlist of the command line that gave no
    // entry, and counts by kind the files the folder scans passed over.
    void report_what_gave_nothing() {
        // A playlist given alone that is empty is exported as empty, without a word.
        const bool alone = inputs_added_ == 1 && containers_.size() == 1 && !containers_.front().folder;
        for (const container_input& input : containers_) {
            if (input.first != input.end || alone) continue;
            top_report_.warning(*input.name, input.folder ? "the folder gave no entry: it holds no audio file that could be read"
                                                          : "the playlist gave no entry");
        }
        // Among many warnings the total would be lost.
        if (unreadable_in_folders_ > 1) {
            top_report_.add({diagnostic::kind::warning, "skipped " + std::to_string(unreadable_in_folders_) +
                                                            " audio files found in folders that could not be read "
                                                            "(each is named above)"});
        }
        if (passed_over_.empty()) return;
        std::map<std::string, std::size_t> kinds;
        for (const std::string& path : passed_over_) ++kinds[lower_suffix(path)];
        std::vector<std::pair<std::string, std::size_t>> counted(kinds.begin(), kinds.end());
        std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        std::string text = "skipped " + std::to_string(passed_over_.size()) +
                           (passed_over_.size() == 1 ? " file:" : " files:");
        for (std::size_t i = 0; i < counted.size(); ++i) {
            text += (i ? ", " : " ") + counted[i].first + " " + std::to_string(counted[i].second);
        }
        text += passed_over_.size() == 1 ? " (no reader for it" : " (no reader for them";
        text += options_.verbose ? ")" : "; --verbose names each)";
        top_report_.add({diagnostic::kind::warning, text});
    }

    // Looks at the files of the entries that want it: warns about missing files, reads tags on
    // `options_.jobs` threads, drops the audio files that could not be read. Tags are applied,
    // warnings recorded and progress reported in playlist order, as one thread would. Answers
    // false when an audio file named on the command line could not be read.
    bool finish() {
        // Room for all at once: fresh pages are slow to come by, and this thread is the one
        // the reading threads wait for before they start.
        std::vector<const pending_file*> wanting;
        wanting.reserve(pending_.size());
        const pending_file* last_missing = nullptr;
        for (const pending_file& file : pending_) {
            if (file.from == origin::playlist && !check_playlist_file(file, last_missing)) continue;
            if (file.read_tags) wanting.push_back(&file);
        }
        // Files are read in runs: a worker reads a run's files and makes the entries they give
        // into a part of the playlist, whose entries then replace theirs here, so that this
        // thread, which applies them in order, does little more per file than take a record.
        // Files read as their entries were made are only reported on here.
        const std::size_t to_read = std::size_t(std::count_if(
            wanting.begin(), wanting.end(), [](const pending_file* file) { return file->read_before == not_read_with_entry; }));
        const tag_runs runs(wanting.size(), options_.jobs, to_read);
        struct file_result {
            bool read = false;
            bool changed = false;  // its entry in the part replaces the playlist's
            std::size_t in_part = 0;
            std::string problem;
        };
        struct run_result {
            explicit run_result(compact_playlist& playlist) : entries(playlist) {}
            compact_playlist::part entries;
            std::vector<file_result> files;
            audio_tags tags;
        };
        // The pool's window, one slot per run in it: a few runs ahead for each thread, and
        // room for all the small runs at the end, which the threads read many of while this
        // one waits for the run before them.
        const std::size_t slots =
            std::max<std::size_t>(1, std::min(std::max<std::size_t>(1, runs.threads) * 4 + runs.shrunk, runs.count()));
        // A slot holds its run's results while the run is read and applied: the results of a
        // run applied before, or new ones made by the thread that reads it. One made here for
        // each slot cost this thread fresh memory before any other started, and as many frees
        // once the last run was in. A thread taking results lets go of spares no run left needs.
        std::vector<std::unique_ptr<run_result>> results(slots);
        std::mutex spare_mutex;
        std::vector<std::unique_ptr<run_result>> spare;
        spare.reserve(slots);  // results are never more than the slots: handing one back takes no memory
        const auto take_results = [&](std::size_t run) -> run_result& {
            std::unique_ptr<run_result>& slot = results[run % slots];
            const std::size_t left = runs.count() - run - 1;
            for (bool taking = true;; taking = false) {
                std::unique_ptr<run_result> unused;  // let go of once the lock is
                const std::lock_guard<std::mutex> lock(spare_mutex);
                if (taking && !spare.empty()) {
                    slot = std::move(spare.back());
                    spare.pop_back();
                }
                if (spare.size() <= left) break;
                unused = std::move(spare.back());
                spare.pop_back();
            }
            if (!slot) slot = std::make_unique<run_result>(playlist_);
            return *slot;
        };
        const auto recycle = [&](std::size_t run) {
            const std::lock_guard<std::mutex> lock(spare_mutex);
            spare.push_back(std::move(results[run % slots]));
        };
        bool reported = false;
        const std::thread::id loader_thread = std::this_thread::get_id();
        const auto work = [&](std::size_t run) {
            // Entries are only read here, and made anew in the part: the playlist's records
            // change on the applying thread alone. Each file was found regular when its entry
            // was made or checked.
            run_result& result = take_results(run);
            result.entries.clear();
            const std::size_t first = runs.first(run);
            result.files.resize(runs.first(run + 1) - first);
            for (std::size_t item = 0; item < result.files.size(); ++item) {
                file_result& file = result.files[item];
                const pending_file& pending = *wanting[first + item];
                const std::size_t index = pending.index;
                file.problem.clear();
                if (pending.read_before != not_read_with_entry) {
                    file.read = pending.read_before == read_with_entry;
                    if (!file.read) file.problem = read_problems_[pending.read_before];
                    file.changed = false;
                    continue;
                }
                if (std::this_thread::get_id() != loader_thread) use_own_file_table_once();
                result.tags = audio_tags();
                file.read = read_audio_tags(playlist_.resolved(index), true, result.tags, file.problem);
                file.changed = file.read && (!result.tags.fields.empty() || !std::isnan(result.tags.length));
                if (!file.changed) continue;
                playlist_entry entry = playlist_.entry(index);
                // File tags win; the playlist's text fills the gaps.
                if (entry.fields.empty()) {
                    std::swap(entry.fields, result.tags.fields);
                } else {
                    result.tags.fields.for_each(
                        [&](std::string_view name, std::string_view value) { entry.fields.set(name, value); });
                }
                if (!std::isnan(result.tags.length)) entry.length = result.tags.length;
                file.in_part = result.entries.size();
                result.entries.append(entry);
            }
        };
        const auto apply = [&](std::size_t run) {
            run_result& result = *results[run % slots];
            const std::size_t first = runs.first(run);
            for (std::size_t item = 0; item < result.files.size(); ++item) {
                const file_result& file = result.files[item];
                const pending_file& pending = *wanting[first + item];
                if (!file.read) {
                    say_unread(pending, file.problem);
                } else if (file.changed) {
                    playlist_.replace_from(result.entries, file.in_part, pending.index);
                }
                const std::size_t done = first + item + 1;
                if (options_.progress && options_.progress_interval > 0 && done % options_.progress_interval == 0) {
                    options_.progress({load_progress::stage::reading_tags, done, wanting.size()});
                    reported = true;
                }
            }
            recycle(run);
        };
        run_in_order(runs.count(), runs.threads, slots, work, apply);
        if (reported && wanting.size() % options_.progress_interval != 0) {
            options_.progress({load_progress::stage::reading_tags, wanting.size(), wanting.size()});
        }
        for (container_input& input : containers_) {
            const auto begin = std::lower_bound(unreadable_.begin(), unreadable_.end(), input.first);
            const auto end = std::lower_bound(begin, unreadable_.end(), input.end);
            input.end -= std::size_t(end - begin);
        }
        playlist_.remove(unreadable_);
        unreadable_.clear();
        return !failed_;
    }

    // Finishes a progress line that the folder scan started.
    void finish_scanning() {
        if (scan_reported_ && found_files_ % options_.progress_interval != 0) {
            options_.progress({load_progress::stage::scanning_folders, found_files_, 0});
        }
    }

private:
    // Whether the threads that make a folder's entries read their tags too. Not when no tags
    // are read, nor when progress is told: tags read are counted in playlist order, of all the
    // files that want them, once every input is read, and a folder's would be read, untold,
    // before that.
    bool tags_with_folder_entries() const {
        return !options_.no_tags && !(options_.progress && options_.progress_interval > 0);
    }

    // Gives the calling thread, one that reads thousands of audio files, a table of open files
    // of its own the first time: with the one the threads share they wait for each other to
    // open and close them. A thread that reads none keeps the process's, and may be started
    // again.
    static void use_own_file_table_once() {
        thread_local bool own_file_table = false;
        if (own_file_table) return;
        own_file_table = true;
        use_own_file_table();
    }

    // Forgets what the input being read added, and where the reading was.
    void drop_input(std::size_t first_entry, std::size_t first_pending) {
        playlist_.truncate(first_entry);
        pending_.resize(first_pending);
        open_.clear();
        reading_ = nullptr;
        reader_ = nullptr;
        report_ = &top_report_;
    }

    bool add_one_input(const std::string& name) {
        if (name.empty()) {
            top_report_.error("(empty input)", "an input must name a file or folder");
            return false;
        }
        if (name == "-") return add_standard_input();
        const std::string path = absolute_clean_path(name);
        const path_status status = examine_path(path);
        switch (status.kind) {
        case path_kind::missing:
            top_report_.error(name, "no such file or folder");
            return false;
        case path_kind::unknown:
            top_report_.error(name, "cannot open: " + status.description);
            return false;
        case path_kind::folder:
            return add_top_folder(name, path);
        case path_kind::regular:
        case path_kind::other:
            break;
        }
        if (const playlist_reader* reader = find_playlist_reader(path)) {
            // A FIFO is read as `cat` reads it; a device never ends, or is no playlist.
            if (status.kind == path_kind::other && !status.fifo) {
                top_report_.error(name, "not read: not a regular file (" + status.description + ")");
                return false;
            }
            file_bytes file;
            std::string problem;
            if (!file.load(path, problem)) {
                top_report_.error(name, problem);
                return false;
            }
            if (guard_) guard_->playlists_read.emplace_back(status, name);
            open_.push_back({status, name});
            const bool read = read_playlist(*reader, names_.emplace_back(name), path, file, top_report_);
            open_.pop_back();
            container_ = container::playlist;
            return read;
        }
        return add_audio_file(name, path, status);
    }

    // Makes room for `count` more entries (as many as an input may have at most). The room
    // grows by half at least, so that many nested playlists, each asking for a little more,
    // cost time in proportion to their entries.
    void make_room(std::size_t count) {
        const std::size_t wanted = playlist_.size() + std::min(count, options_.max_entries);
        if (wanted <= playlist_.capacity()) return;
        playlist_.reserve(std::max(wanted, playlist_.capacity() + playlist_.capacity() / 2));
    }

    // Answers whether the load goes on: no input is the output, and the input being read has
    // room for one more entry (otherwise it is over the limit).
    bool may_add_one() {
        if (over_limit_ || output_found()) return false;
        if (playlist_.size() - input_first_ < options_.max_entries) return true;
        over_limit_ = true;
        return false;
    }

    // The way to what is read now: the playlists being read, outermost first, then `more`.
    std::string chain_to(std::initializer_list<std::string_view> more) const {
        std::string chain;
        for (const open_playlist& outer : open_) chain.append(outer.name).append(" -> ");
        for (const std::string_view part : more) chain.append(part).append(" -> ");
        chain.resize(chain.size() - 4);
        return chain;
    }

    void add_audio_entry(std::string location, std::string resolved, origin from) {
        playlist_entry entry;
        entry.location = std::move(location);
        entry.resolved = std::move(resolved);
        add_audio_entry(entry, from);
    }
    // The same for an entry that gives only its location and resolved path.
    void add_audio_entry(const playlist_entry& entry, origin from) {
        pending_.push_back({playlist_.size(), from, !options_.no_tags, not_read_with_entry});
        playlist_.append(entry);
    }

    // Standard input is read like a playlist file named "-" in the current folder.
    bool add_standard_input() {
        const std::string& name = names_.emplace_back(standard_input_name);
        if (read_standard_input_) {
            top_report_.error(name, "standard input can be read only once (\"-\" is given twice)");
            return false;
        }
        read_standard_input_ = true;
        file_bytes file;
        std::string problem;
        if (!file.load_standard_input(problem)) {
            top_report_.error(name, problem);
            return false;
        }
        // A name no file has: the standard input cannot be named again inside itself.
        path_status status;
        status.canonical = "-";
        open_.push_back({status, name});
        const playlist_reader& reader =
            options_.standard_input_reader ? *options_.standard_input_reader : *find_playlist_reader_by_name("M3U");
        const bool read = read_playlist(reader, name, absolute_clean_path("-"), file, top_report_);
        open_.pop_back();
        container_ = container::playlist;
        return read;
    }

    bool add_top_folder(const std::string& name, const std::string& path) {
        if (!audio_files_supported()) {
            top_report_.error(name, "folders cannot be read: this build reads no audio files");
            return false;
        }
        std::error_code error;
        fs::directory_iterator probe(fs::u8path(path), error);
        if (error) {
            top_report_.error(name, "cannot open the folder: " + error.message());
            return false;
        }
        scan_folder(name, path, name);
        container_ = container::folder;
        return true;
    }

    // Adds the audio files below the folder `path`, shown as `location` + their relative path;
    // warnings name `name`. A CUE sheet among them that names some of them lists its tracks
    // where the first of those files sorts, in place of them all.
    void scan_folder(const std::string& location, const std::string& path, std::string_view name) {
        std::function<void()> found;
        if (options_.progress && options_.progress_interval > 0) {
            found = [&] {
                if (++found_files_ % options_.progress_interval != 0) return;
                options_.progress({load_progress::stage::scanning_folders, found_files_, 0});
                scan_reported_ = true;
            };
        }
        const folder_listing listing = list_files_below(
            path, name, options_.cue_sheets ? choose_audio_files_and_cue_sheets : choose_audio_files, *report_, found,
            options_.jobs, output_.target());
        const std::string shown_folder = !location.empty() && location.back() == '/' ? location : location + "/";
        // The path of a file below the folder, written into `out`.
        const std::string_view folder_path = path == "/" ? std::string_view() : std::string_view(path);
        const auto write_full_path = [folder_path](std::string_view relative, std::string& out) {
            out.assign(folder_path).append(1, '/').append(relative);
        };
        const auto full_path = [&write_full_path](std::string_view relative) {
            std::string out;
            write_full_path(relative, out);
            return out;
        };
        for (const std::string& relative : listing.passed_over) {
            passed_over_.push_back(shown_folder + relative);
            if (options_.verbose) {
                report_->warning(passed_over_.back(), "skipped: no reader for " + lower_suffix(relative) + " files");
            }
        }
        // Which of the files taken are CUE sheets, asked once each.
        std::vector<bool> is_sheet(listing.taken.size(), false);
        bool any_sheet = false;
        if (options_.cue_sheets) {
            for (std::size_t taken = 0; taken < listing.taken.size(); ++taken) {
                is_sheet[taken] = !has_audio_suffix(listing.taken[taken]) && is_cue_sheet(listing.taken[taken]);
                any_sheet = any_sheet || is_sheet[taken];
            }
        }
        std::vector<folder_sheet> sheets;
        std::map<std::string, std::size_t> claimed;  // audio file -> the sheet that lists it
        if (any_sheet) read_sheets(listing, is_sheet, shown_folder, full_path, sheets, claimed);
        make_room(listing.taken.size());
        // Each file is pending: room for them all at once, not by halves (0.5 ms of 2.4 for the
        // entries of 10,000 files).
        if (pending_.capacity() - pending_.size() < listing.taken.size()) {
            pending_.reserve(std::max(pending_.size() + listing.taken.size(), pending_.capacity() + pending_.capacity() / 2));
        }
        const std::size_t per_thread = tags_with_folder_entries() ? files_per_thread : folder_entries_per_run;
        if (!any_sheet && threads_for_work(listing.taken.size(), per_thread, options_.jobs) > 1) {
            add_folder_entries_on_threads(listing, location, shown_folder, write_full_path);
            return;
        }
        // One entry made over and over: its texts keep their room from one file to the next,
        // and the playlist copies them.
        playlist_entry entry;
        for (std::size_t taken = 0; taken < listing.taken.size(); ++taken) {
            const std::string_view relative = listing.taken[taken];
            if (is_sheet[taken]) continue;
            if (!may_add_one()) return;
            write_full_path(relative, entry.resolved);
            const auto sheet = claimed.empty() ? claimed.end() : claimed.find(entry.resolved);
            if (sheet == claimed.end()) {
                entry.location.assign(shown_folder).append(relative);
                if (output_.is_output(entry.resolved, listing.taken_status[taken])) {
                    guard_->found = chain_to({location, entry.location});
                    return;
                }
                add_audio_entry(entry, origin::folder);
            } else if (!sheets[sheet->second].added) {
                add_sheet(sheets, sheet->second, claimed);
            }
        }
    }

    // The entries of the files of a folder scan, none of them a CUE sheet, as the loop above
    // adds them, made on up to `options_.jobs` threads: each run of files into a part of the
    // playlist, whose entries this thread appends in order, a record each, stopping where that
    // loop stops (at the input's limit, or at the output). When tags_with_folder_entries(), the
    // threads read each file's tags into its entry as they make it, in runs shaped as the
    // tags' are; whether a file could be read is said, in order, once every input is read.
    // Made apart, the entries were made twice, and the threads met twice: a tenth more
    // processor time for a folder of 10,000 files on 15 threads.
    template <class full_path_writer>
    void add_folder_entries_on_threads(const folder_listing& listing, const std::string& location,
                                       const std::string& shown_folder, const full_path_writer& write_full_path) {
        const std::size_t files = listing.taken.size();
        const bool read_tags = tags_with_folder_entries();
        const tag_runs tag_shaped(read_tags ? files : 0, options_.jobs, read_tags ? files : 0);
        const std::size_t runs =
            read_tags ? tag_shaped.count() : (files + folder_entries_per_run - 1) / folder_entries_per_run;
        const std::size_t threads =
            read_tags ? tag_shaped.threads : threads_for_work(files, folder_entries_per_run, options_.jobs);
        struct run_entries {
            explicit run_entries(compact_playlist& playlist) : entries(playlist) {}
            compact_playlist::part entries;
            std::size_t output = SIZE_MAX;  // the file of the run that is the output, if one is
            std::vector<bool> read;             // of each file, when tags are read
            std::vector<std::string> problems;  // why those not read were not, in order
            audio_tags tags;
        };
        std::vector<run_entries> results;
        const std::size_t slots = std::max<std::size_t>(1, std::min(runs, threads * 4 + tag_shaped.shrunk));
        results.reserve(slots);
        for (std::size_t slot = 0; slot < slots; ++slot) results.emplace_back(playlist_);
        std::atomic<bool> ended{false};
        const auto first_of = [&](std::size_t run) {
            return read_tags ? tag_shaped.first(run) : std::min(files, run * folder_entries_per_run);
        };
        const std::thread::id loader_thread = std::this_thread::get_id();
        const auto work = [&](std::size_t run) {
            if (ended.load(std::memory_order_relaxed)) return;
            if (read_tags && std::this_thread::get_id() != loader_thread) use_own_file_table_once();
            run_entries& result = results[run % results.size()];
            result.entries.clear();
            result.output = SIZE_MAX;
            result.read.clear();
            result.problems.clear();
            playlist_entry entry;
            std::string problem;
            for (std::size_t taken = first_of(run); taken < first_of(run + 1); ++taken) {
                const std::string_view relative = listing.taken[taken];
                write_full_path(relative, entry.resolved);
                if (output_.is_output_file(listing.taken_status[taken])) {
                    result.output = taken;
                    return;
                }
                entry.location.assign(shown_folder).append(relative);
                if (read_tags) {
                    result.tags = audio_tags();
                    problem.clear();
                    const bool read = read_audio_tags(entry.resolved, true, result.tags, problem);
                    result.read.push_back(read);
                    if (!read) result.problems.push_back(std::move(problem));
                    std::swap(entry.fields, result.tags.fields);
                    entry.length = result.tags.length;
                }
                result.entries.append(entry);
            }
        };
        const auto apply = [&](std::size_t run) {
            if (ended.load(std::memory_order_relaxed)) return;
            run_entries& result = results[run % results.size()];
            const std::size_t first = first_of(run);
            std::size_t problem = 0;
            for (std::size_t taken = first; taken < first_of(run + 1); ++taken) {
                if (!may_add_one()) {
                    ended = true;
                    return;
                }
                if (taken == result.output) {
                    guard_->found = chain_to({location, std::string(shown_folder).append(listing.taken[taken])});
                    ended = true;
                    return;
                }
                std::uint32_t read_before = not_read_with_entry;
                if (read_tags) {
                    if (result.read[taken - first]) {
                        read_before = read_with_entry;
                    } else {
                        read_before = std::uint32_t(read_problems_.size());
                        read_problems_.push_back(std::move(result.problems[problem++]));
                    }
                }
                pending_.push_back({playlist_.size(), origin::folder, !options_.no_tags, read_before});
                playlist_.append_from(result.entries, taken - first);
            }
        };
        run_in_order(runs, threads, results.size(), work, apply);
    }

    // Reads the CUE sheets of `listing` (those `is_sheet` marks) and lets each claim the audio
    // files of the listing it names that no sheet before it claimed; a sheet that claims none is
    // not used, with a warning.
    template <class full_path_of>
    void read_sheets(const folder_listing& listing, const std::vector<bool>& is_sheet, const std::string& shown_folder,
                     const full_path_of& full_path, std::vector<folder_sheet>& sheets,
                     std::map<std::string, std::size_t>& claimed) {
        std::set<std::string> audio_files;
        for (std::size_t taken = 0; taken < listing.taken.size(); ++taken) {
            if (!is_sheet[taken]) audio_files.insert(full_path(listing.taken[taken]));
        }
        for (std::size_t taken = 0; taken < listing.taken.size(); ++taken) {
            if (!is_sheet[taken]) continue;
            const std::string_view relative = listing.taken[taken];
            folder_sheet sheet;
            sheet.name = std::string(shown_folder).append(relative);
            const std::string path = full_path(relative);
            if (output_.is_output(path)) {
                guard_->found = chain_to({shown_folder, sheet.name});
                return;
            }
            file_bytes file;
            std::string problem;
            if (!file.load(path, problem)) {
                report_->warning(sheet.name, "CUE sheet not used: " + problem);
                continue;
            }
            reader_input input{sheet.name, path, file.bytes()};
            input.may_open_audio = !options_.no_tags;
            if (!cue_sheet_reader().read(input, sheet.entries, sheet.report)) {
                report_->add_as_warnings(sheet.report);
                continue;
            }
            const std::size_t index = sheets.size();
            std::string elsewhere;  // a file it names that is not in the folder, or is another sheet's
            bool claims = false;
            for (const read_entry& entry : sheet.entries) {
                const std::string& file_named = entry.entry.resolved;
                if (audio_files.count(file_named) == 0) {
                    if (elsewhere.empty()) elsewhere = "\"" + entry.entry.location + "\" is not in the folder";
                    continue;
                }
                const auto [place, added] = claimed.emplace(file_named, index);
                if (added || place->second == index) {
                    claims = true;
                } else if (elsewhere.empty()) {
                    elsewhere = "\"" + entry.entry.location + "\" is listed from " + sheets[place->second].name;
                }
            }
            if (!claims) {
                report_->warning(sheet.name, "CUE sheet not used: " +
                                                 (elsewhere.empty() ? std::string("it names no audio file") : elsewhere));
                continue;
            }
            sheets.push_back(std::move(sheet));
        }
    }

    // Adds the tracks of sheet `index`, but those of files another sheet claimed, as the
    // entries of a playlist.
    void add_sheet(std::vector<folder_sheet>& sheets, std::size_t index, const std::map<std::string, std::size_t>& claimed) {
        folder_sheet& sheet = sheets[index];
        sheet.added = true;
        for (const diagnostic& item : sheet.report.items()) report_->add(item);
        const std::string* const outer_name = reading_;
        const playlist_reader* const outer_reader = reader_;
        reading_ = &names_.emplace_back(sheet.name);
        reader_ = &cue_sheet_reader();
        // Open while its tracks are added, so that the way to a file it names shows it; no
        // file is the same as its blank identity.
        open_.push_back({path_status(), sheet.name});
        for (read_entry& track : sheet.entries) {
            const auto owner = claimed.find(track.entry.resolved);
            if (owner != claimed.end() && owner->second != index) continue;
            add(std::move(track.entry), track.line);
        }
        open_.pop_back();
        reading_ = outer_name;
        reader_ = outer_reader;
    }

    // Reads the playlist `file` with `reader`, its messages going to `into`; its entries (and
    // those of what it includes) are appended, or none when it cannot be read at all.
    bool read_playlist(const playlist_reader& reader, const std::string& name, const std::string& path,
                       file_bytes& file, diagnostics& into) {
        const std::size_t first_entry = playlist_.size();
        const std::size_t first_pending = pending_.size();
        const std::string* const outer_name = reading_;
        const playlist_reader* const outer_reader = reader_;
        diagnostics* const outer_report = report_;
        reading_ = &name;
        reader_ = &reader;
        report_ = &into;
        reader_input input{name, path, file.bytes()};
        input.may_open_audio = !options_.no_tags;
        input.file = &file;
        input.jobs = options_.jobs;
        // The reader hands its entries to expect() and add() below.
        const bool read = reader.read_into(input, *this, into);
        reading_ = outer_name;
        reader_ = outer_reader;
        report_ = outer_report;
        if (!read) {
            playlist_.truncate(first_entry);
            pending_.resize(first_pending);
        }
        return read;
    }

    void expect(std::size_t count) override { make_room(count); }

    void add(playlist_entry&& entry, std::size_t line) override {
        if (!may_add_one()) return;
        const std::string& resolved = entry.resolved;
        if (!is_local_path(resolved)) {
            playlist_.append(entry);
            return;
        }
        if (const playlist_reader* nested = find_playlist_reader(resolved)) {
            expand_playlist(*nested, entry, line);
            return;
        }
        // Only a local path with an audio file's suffix can have tags; whether the file exists
        // is asked later, when every input is read (unless the output must be looked for).
        const bool audio = has_audio_suffix(resolved);
        const path_status status = !audio ? examine_path(resolved) : path_status();
        if (!audio && status.kind == path_kind::folder) {
            expand_folder(entry, line);
            return;
        }
        if (!audio ? output_.is_output(resolved, status) : output_.is_output(resolved)) {
            guard_->found = chain_to({entry.location});
            return;
        }
        const audio_entry_wants wants = wants_of_audio_entry(options_, *reader_, entry);
        const bool read_tags = audio && wants.read_tags;
        if (read_tags || options_.warnings) {
            pending_.push_back({playlist_.size(), origin::playlist, read_tags, not_read_with_entry, reading_, line});
        }
        playlist_.append(entry);
    }

    std::unique_ptr<entry_part> start_part() override {
        return std::make_unique<loader_part>(playlist_, options_, *reader_);
    }

    void add_from_part(entry_part& part, std::size_t index) override {
        auto& from = static_cast<loader_part&>(part);
        const loader_part::item& item = from.items_[index];
        if (!may_add_one()) return;
        if (item.output) {
            guard_->found = chain_to({from.output_location_});
            return;
        }
        if (!item.kept) {
            add(std::move(from.held_[item.index]), item.line);
            return;
        }
        if (item.pending) {
            pending_.push_back(
                {playlist_.size(), origin::playlist, item.read_tags, not_read_with_entry, reading_, item.line});
        }
        playlist_.append_from(from.kept_, item.index);
    }

    // Answers whether one more level may be opened below the current playlist for the
    // playlist or folder `status`; otherwise sets `problem`, naming the chain.
    bool may_open(const path_status& status, const std::string& name, std::string& problem) const {
        std::string chain;
        for (const open_playlist& outer : open_) chain.append(outer.name).append(" -> ");
        chain.append(name);
        for (const open_playlist& outer : open_) {
            if (outer.status.same_file(status)) {
                problem = "it includes itself: " + chain;
                return false;
            }
        }
        if (open_.size() >= max_nesting_levels) {
            problem = "nested more than " + std::to_string(max_nesting_levels) + " levels deep: " + chain;
            return false;
        }
        return true;
    }

    void expand_playlist(const playlist_reader& reader, const playlist_entry& entry, std::size_t line) {
        const path_status status = examine_path(entry.resolved);
        const std::string skipped = "playlist " + in_quotes(entry.location) + " skipped: ";
        if (status.kind == path_kind::folder) {
            expand_folder(entry, line);
            return;
        }
        if (status.kind == path_kind::missing || status.kind == path_kind::unknown) {
            report_->warning(*reading_, line,
                             skipped + (status.kind == path_kind::missing ? "not found" : status.description));
            return;
        }
        // Inside a playlist only regular files are playlists: a device would be read to the
        // size limit each time it is named.
        if (status.kind == path_kind::other) {
            report_->warning(*reading_, line, skipped + "not a regular file (" + status.description + ")");
            return;
        }
        if (guard_) {
            if (output_.is_output(entry.resolved, status)) {
                guard_->found = chain_to({entry.resolved});
                return;
            }
            guard_->playlists_read.emplace_back(status, chain_to({entry.resolved}));
        }
        std::string problem;
        if (!may_open(status, entry.resolved, problem)) {
            report_->warning(*reading_, line, skipped + problem);
            return;
        }
        file_bytes file;
        if (!file.load(entry.resolved, problem)) {
            report_->warning(*reading_, line, skipped + problem);
            return;
        }
        const std::string& name = names_.emplace_back(entry.resolved);
        diagnostics inner;
        open_.push_back({status, name});
        read_playlist(reader, name, entry.resolved, file, inner);
        open_.pop_back();
        report_->add_as_warnings(inner);
    }

    void expand_folder(const playlist_entry& entry, std::size_t line) {
        const std::string skipped = "folder " + in_quotes(entry.location) + " skipped: ";
        if (!audio_files_supported()) {
            report_->warning(*reading_, line, skipped + "this build reads no audio files");
            return;
        }
        std::string problem;
        if (!may_open(examine_path(entry.resolved), entry.resolved, problem)) {
            report_->warning(*reading_, line, skipped + problem);
            return;
        }
        scan_folder(entry.location, entry.resolved, entry.resolved);
    }

    bool add_audio_file(const std::string& name, const std::string& path, const path_status& status) {
        if (!audio_files_supported()) {
            top_report_.error(name, "not a playlist, and audio files cannot be read: this build reads no audio files");
            return false;
        }
        if (!has_audio_suffix(path)) {
            top_report_.error(name, "not a playlist or an audio file of a known type");
            return false;
        }
        if (status.kind != path_kind::regular) {
            top_report_.error(name, "not a regular file (" + status.description + ")");
            return false;
        }
        make_room(1);
        add_audio_entry(name, path, origin::command_line);
        return true;
    }

    // Looks at the file of an entry a playlist named: warns when it is missing or is no regular
    // file. Answers whether its tags can be read. `last_missing` is the last entry warned about
    // as missing: the tracks of one CUE sheet FILE are warned about once.
    bool check_playlist_file(const pending_file& file, const pending_file*& last_missing) {
        // Viewed, not copied: a playlist of a million missing files is looked at a million times.
        const entry_view entry = playlist_.view(file.index, entry_scratch_);
        const std::string_view resolved = entry.resolved;
        const std::string_view location = entry.location;
        const std::size_t last_separator = resolved.rfind('/');
        path_status status;
        if (last_separator != std::string::npos && !folder_exists(resolved.substr(0, last_separator + 1))) {
            status.kind = path_kind::missing;
        } else {
            status = examine_path(std::string(resolved));
        }
        switch (status.kind) {
        case path_kind::regular:
            return file.read_tags;
        case path_kind::missing:
            if (last_missing == nullptr || last_missing->playlist != file.playlist || last_missing->line != file.line ||
                playlist_.resolved(last_missing->index) != resolved) {
                top_report_.warning(*file.playlist, file.line,
                                    {"\"", location, "\" not found; kept with the playlist's text"});
            }
            last_missing = &file;
            return false;
        case path_kind::folder:
            status.description = "a folder";
            break;
        case path_kind::unknown:
            top_report_.warning(*file.playlist, file.line,
                                {"\"", location, "\" cannot be looked at: ", status.description,
                                 "; kept with the playlist's text"});
            return false;
        case path_kind::other:
            break;
        }
        if (file.read_tags) {
            top_report_.warning(*file.playlist, file.line,
                                {"tags of \"", location, "\" not read: not a regular file (", status.description, ")"});
        }
        return false;
    }

    // Playlists name many files in few folders: a missing folder is found out once, not once
    // for each of its files. `folder` ends in its separator.
    bool folder_exists(std::string_view folder) {
        const auto known = folders_.find(folder);
        if (known != folders_.end()) return known->second;
        const bool exists = examine_path(std::string(folder)).kind == path_kind::folder;
        folders_.emplace(std::string(folder), exists);
        return exists;
    }

    // Says why the file of `file` gave nothing, and drops its entry unless a playlist named it.
    void say_unread(const pending_file& file, const std::string& problem) {
        const std::string location = playlist_.location(file.index);
        switch (file.from) {
        case origin::command_line:
            top_report_.error(location, problem);
            failed_ = true;
            unreadable_.push_back(file.index);
            break;
        case origin::folder:
            top_report_.warning(location, "skipped: " + problem);
            unreadable_.push_back(file.index);
            ++unreadable_in_folders_;
            break;
        case origin::playlist:
            // The playlist's own text still describes the entry, so it stays.
            top_report_.warning(*file.playlist, file.line, "tags of " + in_quotes(location) + " not read: " + problem);
            break;
        }
    }

    const load_options& options_;
    output_guard* const guard_;  // null: no output to look for
    output_check output_;
    diagnostics& top_report_;
    diagnostics* report_;  // where the playlist being read records what it finds
    compact_playlist& playlist_;
    std::vector<pending_file> pending_;        // in playlist order
    std::string entry_scratch_;                // where an entry being checked is viewed
    std::deque<std::string> names_;            // the names of the playlists read; they stay put
    std::vector<open_playlist> open_;          // the playlists being read, outermost first
    const std::string* reading_ = nullptr;     // the name of the playlist being read
    const playlist_reader* reader_ = nullptr;  // the reader reading it
    std::vector<std::size_t> unreadable_;      // audio files to drop, in playlist order
    std::vector<std::string> read_problems_;   // see pending_file::read_before
    std::map<std::string, bool, std::less<>> folders_;  // local folders, by whether they exist
    enum class container { none, folder, playlist };
    container container_ = container::none;     // what the input being added is
    std::vector<container_input> containers_;   // the command line's folders and playlists
    std::size_t inputs_added_ = 0;
    std::size_t unreadable_in_folders_ = 0;   // audio files found in folders and dropped
    std::vector<std::string> passed_over_;      // files the folder scans have no reader for, as shown
    std::size_t found_files_ = 0;  // audio files found in folders so far, while progress is wanted
    bool scan_reported_ = false;
    bool failed_ = false;
    bool read_standard_input_ = false;
    std::size_t input_first_ = 0;  // the first entry of the input being read
    bool over_limit_ = false;      // the input being read has more than `max_entries`
};

}  // namespace

std::optional<std::string> find_loaded_file(const path_status& target, const output_guard& loaded,
                                            const compact_playlist& playlist) {
    if (target.kind != path_kind::regular) return std::nullopt;
    for (const auto& [status, way] : loaded.playlists_read) {
        if (status.same_file(target)) return way;
    }
    for (std::size_t index = 0; index < playlist.size(); ++index) {
        const std::string resolved = playlist.resolved(index);
        if (!is_local_path(resolved)) continue;
        const path_status status = examine_path(resolved);
        if (status.kind == path_kind::regular && status.same_file(target)) return playlist.location(index);
    }
    return std::nullopt;
}

bool load_inputs(const std::vector<std::string>& inputs, const load_options& options,
                 compact_playlist& playlist, diagnostics& report) {
    input_loader loader(options, playlist, report);
    bool all_read = true;
    for (const std::string& input : inputs) {
        all_read = loader.add_input(input) && all_read;
        if (loader.output_found()) return false;
    }
    loader.finish_scanning();
    bool finished = false;
    try {
        finished = loader.finish();
    } catch (const std::bad_alloc&) {
        report.add({diagnostic::kind::error, "out of memory while reading the audio files' tags"});
        return false;
    }
    loader.report_what_gave_nothing();
    return finished && all_read;
}

}  // namespace vantory::player
