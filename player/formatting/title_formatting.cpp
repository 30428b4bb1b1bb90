#include "player/formatting/title_formatting.h"

#include "player/formatting/formatting_ahead.h"
#include "player/threads/threads_for_work.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace vantory::player {

namespace {

// Playlists shorter than this are formatted on the calling thread: threads would cost more.
// Starting a thread costs the caller some 40-50 us, about what formatting 250 entries does, and
// at 10^4 entries formatting ahead halves the time the caller spends on the texts.
constexpr std::size_t min_entries_ahead = 4096;
// Enough threads to keep ahead of an export, which takes each text in turn on one thread in
// less time than a thread makes it (at 10^6 entries four threads were all busy while it waited
// on them); more would only wait for room, and wake each other.
constexpr std::size_t max_threads_ahead = 8;
// A thread for every so many entries, so that a short playlist starts only the threads it
// keeps busy.
constexpr std::size_t entries_per_thread_ahead = 1024;

// Compiled scripts by their text; formatting a whole playlist compiles each spec once.
class script_cache {
public:
    explicit script_cache(title_format_script display_format) : display_format_(std::move(display_format)) {}
    // The threads formatting ahead evaluate one of the scripts below: they are stopped and
    // joined before any script goes.
    ~script_cache() { ahead.reset(); }
    script_cache(const script_cache&) = delete;
    script_cache& operator=(const script_cache&) = delete;

    const title_format_script& find(const char* spec) {
        if (!spec) return display_format_;
        // Asked once per entry: one pass over the spec, not a length and then a compare.
        if (last_ && std::strcmp(last_text_.c_str(), spec) == 0) return *last_;
        auto found = scripts_.find(spec);
        if (found == scripts_.end()) found = scripts_.emplace(spec, compile_title_format(spec)).first;
        last_text_ = spec;
        last_ = &found->second;
        return found->second;
    }

    std::string resolved_path;  // the resolved path of the entry being formatted, when joined
    std::unique_ptr<formatting_ahead> ahead;  // the entries being formatted on other threads

private:
    title_format_script display_format_;
    std::unordered_map<std::string, title_format_script> scripts_;
    std::string last_text_;
    const title_format_script* last_ = nullptr;
};

}  // namespace

void use_title_formatting(playlist_host_service& playlist, const title_format_script& display_format,
                          std::size_t jobs) {
    auto cache = std::make_shared<script_cache>(display_format);
    playlist.formatter = [cache, jobs](const compact_playlist& entries, int32_t index, const char* spec,
                                       entry_text& out) {
        const title_format_script& script = cache->find(spec);
        std::string_view ready;
        if (cache->ahead) {
            if (cache->ahead->take(entries, script, size_t(index), ready)) {
                out.show(ready);  // no copy: the thread's text is valid until the next call
                return true;
            }
            cache->ahead.reset();
        }
        // An export starts at the first entry: a long playlist is then formatted ahead of it.
        if (index == 0 && jobs > 1 && entries.size() >= min_entries_ahead) {
            const std::size_t threads =
                threads_for_work(entries.size(), entries_per_thread_ahead, std::min(jobs, max_threads_ahead));
            try {
                cache->ahead = std::make_unique<formatting_ahead>(entries, script, threads);
            } catch (const std::bad_alloc&) {
                // Formatting ahead is only faster: without the memory for it, this thread does it all.
            }
            if (cache->ahead && cache->ahead->take(entries, script, 0, ready)) {
                out.show(ready);
                return true;
            }
            cache->ahead.reset();
        }
        const title_format_context context{entries.view(size_t(index), cache->resolved_path), index + 1,
                                           int32_t(entries.size())};
        script.evaluate(context, out);
        return true;
    };
}

}  // namespace vantory::player
