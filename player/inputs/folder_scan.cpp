#include "player/inputs/folder_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#if !defined(_WIN32)
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <climits>
#endif

#include "player/text/natural_order.h"
#include "player/threads/thread_start.h"

namespace vantory::player {

namespace {

namespace fs = std::filesystem;

// The names one task examines: enough that handing out tasks costs little beside the system
// calls, few enough that a folder of a few hundred files is spread over several threads.
constexpr std::size_t names_per_task = 32;

// The files a listing has room for at first; once it has that many, room for a large folder
// at once. Growing the lists by halves moved every file's name and status again at each step,
// into pages touched for the first time: 10,000 files took 1.5 ms more to walk on 15 threads
// (median 8.1 ms against 6.6 ms, 60 runs each). The pages of the room are touched only as the
// lists fill, and a small folder asks for little of it.
constexpr std::size_t first_room = 512;
constexpr std::size_t large_room = 16'384;

std::string joined_path(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

struct folder_node;

// A name as a folder's listing gives it.
struct listed_name {
    natural_sort_key key;
    // Whether the listing says the name is a regular file itself (not a link), and its inode:
    // false where the system does not say.
    bool regular = false;
    std::uint64_t inode = 0;
};

// Adds the names in the folder `path` that are not hidden to `names`, in the system's order;
// sets `problem` to the system's reason when the folder cannot be read to its end.
void read_names(const std::string& path, std::vector<listed_name>& names, std::string& problem) {
#if !defined(_WIN32)
    // The system's own listing: a path object made and taken apart for each name cost more
    // than the rest of the walk. The folder is closed however the listing ends.
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
    if (folder == nullptr) {
        problem = std::generic_category().message(errno);
        return;
    }
    for (;;) {
        errno = 0;
        const dirent* const entry = ::readdir(folder.get());
        if (entry == nullptr) {
            if (errno != 0) problem = std::generic_category().message(errno);
            break;
        }
        if (entry->d_name[0] == '.' || entry->d_name[0] == '\0') continue;
        listed_name& name = names.emplace_back();
        name.key = natural_sort_key(std::string(entry->d_name));
#if defined(_DIRENT_HAVE_D_TYPE)
        name.regular = entry->d_type == DT_REG;
        name.inode = std::uint64_t(entry->d_ino);
#endif
    }
#else
    std::error_code error;
    fs::directory_iterator entry(fs::u8path(path), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        std::string child = entry->path().filename().u8string();
        if (!child.empty() && child.front() != '.') names.emplace_back().key = natural_sort_key(std::move(child));
    }
    if (error) problem = error.message();
#endif
}

// A folder whose names are examined, open so that the system finds each name in it without
// walking the folder's path again; when it cannot be opened (or on Windows), by their paths.
class open_folder {
public:
    explicit open_folder(const std::string& path) {
#if !defined(_WIN32)
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#else
        (void)path;
#endif
    }
    ~open_folder() {
#if !defined(_WIN32)
        if (descriptor_ >= 0) ::close(descriptor_);
#endif
    }
    open_folder(const open_folder&) = delete;
    open_folder& operator=(const open_folder&) = delete;

    // What `relative` (below `top`, in this folder, whose own relative path is `prefix` long)
    // names, as examine_path(top + "/" + relative) answers.
    path_status examine(const std::string& top, std::string_view relative, std::size_t prefix) const {
#if !defined(_WIN32)
        // A path the system would not take whole is looked at whole, so that it draws the same answer.
        if (descriptor_ >= 0 && top.size() + 1 + relative.size() + 1 < PATH_MAX) {
            return examine_path_at(descriptor_, std::string(relative.substr(prefix == 0 ? 0 : prefix + 1)));
        }
#else
        (void)prefix;
#endif
        return examine_path(joined_path(top, relative));
    }

private:
    int descriptor_ = -1;
};

// A piece of the walk's work, done once, by a worker or by the walk itself when it needs it
// and no worker has taken it yet.
struct walk_task {
    enum class state { waiting, running, done };
    walk_task(folder_node* of, std::size_t first_name) : node(of), first(first_name) {}
    folder_node* node;
    std::size_t first;  // the first name it examines; listing_task for the listing
    state now = state::waiting;  // under the walk's mutex
    std::exception_ptr failure;
};

constexpr std::size_t listing_task = SIZE_MAX;

// What the walk knows of a name in a folder once it is examined.
struct examined_name {
    bool done = false;  // examined while the folder was listed
    path_status status;
    file_choice choice = file_choice::ignore;  // for a regular file, or another kind of file
    std::unique_ptr<folder_node> folder;       // for a folder the walk goes into (no loop)
};

// A folder being walked: its names once listed, each examined by one of its tasks.
struct folder_node {
    folder_node(std::string relative_path, const folder_node* outer_folder, path_status own)
        : relative(std::move(relative_path)), outer(outer_folder), status(std::move(own)),
          listing{this, listing_task} {}

    const std::string relative;  // below the walk's folder; empty for that folder
    const folder_node* const outer;
    const path_status status;
    walk_task listing;
    // Set by the listing task:
    // Relative paths, in natural order, hidden names left out; their bytes in `name_bytes`
    // until the walk takes them into its listing, which keeps them to its end.
    std::vector<std::string_view> names;
    std::unique_ptr<char[]> name_bytes;
    std::string problem;             // why the folder was not read to its end
    std::vector<examined_name> examined;  // one per name
    // Task n examines names from n * names_per_task; none where the listing told all of them.
    std::vector<std::unique_ptr<walk_task>> examining;

    // Whether `found` is this folder or one it is inside.
    bool inside(const path_status& found) const {
        for (const folder_node* at = this; at; at = at->outer) {
            if (at->status.same_file(found)) return true;
        }
        return false;
    }
};

// The walk's work spread over worker threads, which start as tasks wait for them, up to a
// limit. The thread that owns the walk takes what it waits for (working on it itself when no
// worker has), in the order of the listing, so that what it answers and warns about is what
// a walk on one thread gives.
class walk_workers {
public:
    walk_workers(std::size_t most_threads, const std::string& folder, file_choice (*choose)(std::string_view),
                 const path_status* output)
        : most_threads_(most_threads), folder_(folder), choose_(choose), output_(output) {
        threads_.reserve(most_threads_);
    }
    ~walk_workers() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        work_.notify_all();
        for (worker_thread& thread : threads_) thread.join();
    }
    walk_workers(const walk_workers&) = delete;
    walk_workers& operator=(const walk_workers&) = delete;

    // Waits until `task` is done, doing it here when no worker took it. Throws again what it threw.
    void wait_for(walk_task& task) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (task.now == walk_task::state::waiting) {
            task.now = walk_task::state::running;
            ++running_;
            lock.unlock();
            run(task);
            lock.lock();
            task.now = walk_task::state::done;
            end_task();
        }
        while (task.now != walk_task::state::done) {
            awaited_ = &task;
            done_.wait(lock);
        }
        awaited_ = nullptr;
        if (task.failure) std::rethrow_exception(std::exchange(task.failure, nullptr));
    }

private:
    void run(walk_task& task) {
        try {
            if (task.first == listing_task) {
                list(*task.node);
            } else {
                examine(*task.node, task.first);
            }
        } catch (...) {
            task.failure = std::current_exception();
        }
    }

    void list(folder_node& node) {
        std::vector<listed_name> names;
        read_names(joined_path(folder_, node.relative), names, node.problem);
        std::sort(names.begin(), names.end(),
                  [](const listed_name& a, const listed_name& b) { return compare(a.key, b.key) < 0; });
        // The paths in one piece of memory: a folder of 10,000 files was 10,000 allocations,
        // all freed one by one on the walk's thread when the load was done with them.
        const std::size_t prefix = node.relative.empty() ? 0 : node.relative.size() + 1;
        std::size_t bytes = 0;
        for (const listed_name& name : names) bytes += prefix + name.key.text().size();
        node.name_bytes.reset(new char[std::max<std::size_t>(1, bytes)]);
        node.names.reserve(names.size());
        char* at = node.name_bytes.get();
        for (const listed_name& name : names) {
            char* const start = at;
            if (prefix > 0) {
                at = std::copy(node.relative.begin(), node.relative.end(), at);
                *at++ = '/';
            }
            at = std::copy(name.key.text().begin(), name.key.text().end(), at);
            node.names.emplace_back(start, std::size_t(at - start));
        }
        node.examined.resize(node.names.size());
        const bool told = listing_tells_files(node, names);
        const std::size_t tasks = (node.names.size() + names_per_task - 1) / names_per_task;
        node.examining.reserve(tasks);
        std::vector<walk_task*> waiting;
        for (std::size_t first = 0; first < node.names.size(); first += names_per_task) {
            bool all_taken = true;
            const std::size_t end = std::min(node.names.size(), first + names_per_task);
            for (std::size_t index = first; index < end; ++index) {
                all_taken = take_from_listing(node, index, names[index], told) && all_taken;
            }
            node.examining.push_back(all_taken ? nullptr : std::make_unique<walk_task>(&node, first));
            if (!all_taken) waiting.push_back(node.examining.back().get());
        }
        hand_out(waiting);
    }

    // Whether the listing of `node` may be taken at its word for its regular files: the
    // system describes the first of them as the listing does. A folder that can be read but
    // not searched lists its names, but the system describes none of them; its names are then
    // examined one by one, to say why for each.
    bool listing_tells_files(folder_node& node, const std::vector<listed_name>& names) const {
        const auto first = std::find_if(names.begin(), names.end(), [](const listed_name& name) { return name.regular; });
        if (first == names.end()) return false;
        const std::size_t index = std::size_t(first - names.begin());
        examined_name& into = node.examined[index];
        path_status status = examine_path(joined_path(folder_, node.names[index]));
        if (status.kind != path_kind::regular) return false;
        into.status = std::move(status);
        into.choice = choose_(node.names[index]);
        into.done = true;
        return true;
    }

    // Examines name `index` of `node` from what its listing says, when that is enough: a
    // regular file that cannot be the output. Otherwise (a folder, a link, what the system did
    // not describe) the system is asked. The output is looked for among the files on its own
    // device and among those with its inode, so that a file system whose files and folders are
    // on devices of their own still has it found.
    bool take_from_listing(folder_node& node, std::size_t index, const listed_name& name, bool told) const {
        examined_name& into = node.examined[index];
        if (into.done) return true;
        if (!told || !name.regular) return false;
        if (output_ && (output_->device == node.status.device || output_->inode == name.inode)) return false;
        into.status.kind = path_kind::regular;
        into.status.device = node.status.device;
        into.status.inode = name.inode;
        into.choice = choose_(node.names[index]);
        into.done = true;
        return true;
    }

    void examine(folder_node& node, std::size_t first) {
        const std::size_t end = std::min(node.names.size(), first + names_per_task);
        std::vector<walk_task*> listings;
        const open_folder folder(joined_path(folder_, node.relative));
        for (std::size_t index = first; index < end; ++index) {
            examined_name& into = node.examined[index];
            if (into.done) continue;
            into.status = folder.examine(folder_, node.names[index], node.relative.size());
            switch (into.status.kind) {
            case path_kind::folder:
                // A link back to a folder it is in is not gone into: the walk warns about it.
                if (!node.inside(into.status)) {
                    into.folder = std::make_unique<folder_node>(std::string(node.names[index]), &node, into.status);
                    listings.push_back(&into.folder->listing);
                }
                break;
            case path_kind::regular:
            case path_kind::other:
                into.choice = choose_(node.names[index]);
                break;
            case path_kind::missing:
            case path_kind::unknown:
                break;
            }
        }
        hand_out(listings);
    }

    // Puts `tasks` in the queue for the workers, and starts one more when none is free for them.
    template <class Tasks>
    void hand_out(const Tasks& tasks) {
        if (most_threads_ == 0 || tasks.empty()) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) return;
        for (const auto& task : tasks) queue_.push_back(&*task);
        // As many workers as tasks wait with none free for them, but one: the walk's own thread
        // takes the first task it needs. Started all at once, not one a task: the walk's first
        // tasks would otherwise be done before most workers start.
        while (queue_.size() > idle_ + starting_ + 1 && threads_.size() < most_threads_ && !no_more_threads_) {
            try {
                threads_.push_back(start_thread([this] { work_loop(); }));
                ++starting_;
            } catch (const std::system_error&) {
                no_more_threads_ = true;  // those that started, and the walk's thread, do the work
            } catch (const std::bad_alloc&) {
                no_more_threads_ = true;
            }
        }
        if (idle_ > 0) work_.notify_all();
    }

    void work_loop() {
        std::unique_lock<std::mutex> lock(mutex_);
        --starting_;
        for (;;) {
            while (!stopped_ && queue_.empty()) {
                // With no task queued or running, none can come: the worker goes while the
                // walk's thread still takes what the tasks found, rather than when it is done.
                if (running_ == 0) return;
                ++idle_;
                work_.wait(lock);
                --idle_;
            }
            if (stopped_) return;
            walk_task& task = *queue_.front();
            queue_.pop_front();
            if (task.now != walk_task::state::waiting) continue;  // taken by the walk's thread
            task.now = walk_task::state::running;
            ++running_;
            lock.unlock();
            run(task);
            lock.lock();
            task.now = walk_task::state::done;
            if (awaited_ == &task) done_.notify_one();
            end_task();
        }
    }

    // A task has run (the mutex is held). Once the last has, the idle workers go.
    void end_task() {
        --running_;
        if (running_ == 0 && queue_.empty() && idle_ > 0) work_.notify_all();
    }

    const std::size_t most_threads_;
    const std::string& folder_;
    file_choice (*const choose_)(std::string_view);
    const path_status* const output_;
    std::mutex mutex_;
    std::condition_variable work_;  // tasks were queued, or the walk stops
    std::condition_variable done_;  // the awaited task is done
    std::deque<walk_task*> queue_;
    walk_task* awaited_ = nullptr;
    std::size_t running_ = 0;   // tasks being done, here or by workers
    std::size_t idle_ = 0;      // workers waiting for a task
    std::size_t starting_ = 0;  // workers started that have not yet asked for one
    bool stopped_ = false;
    bool no_more_threads_ = false;
    std::vector<worker_thread> threads_;  // reserved: starting one never needs memory for it here
};

class folder_walk {
public:
    folder_walk(const std::string& folder, std::string_view name, file_choice (*choose)(std::string_view),
                diagnostics& report, const std::function<void()>& found, std::size_t jobs, const path_status* output)
        : folder_(folder), name_(name), report_(report), found_(found),
          workers_(jobs > 1 ? jobs - 1 : 0, folder, choose, output) {}

    folder_listing run() {
        top_ = std::make_unique<folder_node>(std::string(), nullptr, examine_path(folder_));
        inside_.push_back(top_.get());
        walk(*top_);
        return std::move(listing_);
    }

private:
    std::string shown(std::string_view relative) const {
        return relative.empty() ? std::string(name_) : joined_path(name_, relative);
    }

    // Takes the names of `node`, the folder last in `inside_`, in order.
    void walk(folder_node& node) {
        workers_.wait_for(node.listing);
        if (!node.problem.empty()) report_.warning(shown(node.relative), "folder not read further: " + node.problem);
        // Its workers may still examine names: the bytes stay where they are.
        listing_.name_bytes.push_back(std::move(node.name_bytes));
        for (std::size_t index = 0; index < node.names.size(); ++index) {
            walk_task* const task = index % names_per_task == 0 ? node.examining[index / names_per_task].get() : nullptr;
            if (task) workers_.wait_for(*task);
            visit(node.names[index], node.examined[index]);
        }
    }

    void visit(std::string_view child, examined_name& examined) {
        path_status& status = examined.status;
        switch (status.kind) {
        case path_kind::folder:
            for (const folder_node* outer : inside_) {
                if (outer->status.same_file(status)) {
                    report_.warning(shown(child), "skipped: a link back to the folder \"" + shown(outer->relative) +
                                                      "\" that holds it (a loop)");
                    return;
                }
            }
            inside_.push_back(examined.folder.get());
            walk(*examined.folder);
            inside_.pop_back();
            return;
        case path_kind::regular:
            switch (examined.choice) {
            case file_choice::take:
                make_room_for_one_more();
                listing_.taken.push_back(child);
                listing_.taken_status.push_back(std::move(status));
                if (found_) found_();
                return;
            case file_choice::pass_over:
                listing_.passed_over.emplace_back(child);
                return;
            case file_choice::ignore:
                return;
            }
            return;
        case path_kind::missing:
            if (is_symbolic_link(joined_path(folder_, child))) report_.warning(shown(child), "skipped: a dangling link");
            return;
        case path_kind::other:
            if (examined.choice == file_choice::take) {
                report_.warning(shown(child), "skipped: not a regular file (" + status.description + ")");
            }
            return;
        case path_kind::unknown:
            report_.warning(shown(child), "skipped: " + status.description);
            return;
        }
    }

    void make_room_for_one_more() {
        const std::size_t size = listing_.taken.size();
        if (size < listing_.taken.capacity()) return;
        const std::size_t room = size < first_room ? first_room : std::max(large_room, 2 * size);
        listing_.taken.reserve(room);
        listing_.taken_status.reserve(room);
    }

    const std::string& folder_;
    std::string_view name_;
    diagnostics& report_;
    const std::function<void()>& found_;
    std::vector<const folder_node*> inside_;  // the folders the walk is in, outermost first
    folder_listing listing_;
    // The folders' nodes stay until the walk ends: the workers' queue may still point to their tasks.
    std::unique_ptr<folder_node> top_;
    walk_workers workers_;  // last: its threads stop before the nodes they work on go
};

}  // namespace

folder_listing list_files_below(const std::string& folder, std::string_view name,
                                file_choice (*choose)(std::string_view path), diagnostics& report,
                                const std::function<void()>& found, std::size_t jobs, const path_status* output) {
    return folder_walk(folder, name, choose, report, found, jobs, output).run();
}

}  // namespace vantory::player
