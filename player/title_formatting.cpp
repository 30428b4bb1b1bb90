/*
 * Installs the formatter through which a playlist service turns an entry into its title text. The
 * formatter holds a shared cache of compiled scripts, so copies of it use the same one; a null
 * spec selects the display format given at installation.
 */
#include "player/title_formatting.h"

#include <memory>
#include <unordered_map>

namespace vantory::player {

namespace {

// Compiled scripts by their text; formatting a whole playlist compiles each spec once.
class script_cache {
public:
    explicit script_cache(title_format_script display_format) : display_format_(std::move(display_format)) {}

    const title_format_script& find(const char* spec) {
        if (!spec) return display_format_;
        // Repeating the previous spec skips the hash lookup. Keeping a pointer into the map is
        // sound because unordered_map does not move its elements when it grows, and nothing is
        // erased here.
        if (last_ && last_text_ == spec) return *last_;
        auto found = scripts_.find(spec);
        if (found == scripts_.end()) found = scripts_.emplace(spec, compile_title_format(spec)).first;
        last_text_ = spec;
        last_ = &found->second;
        return found->second;
    }

    std::string resolved_path;  // the resolved path of the entry being formatted, when joined

private:
    title_format_script display_format_;
    std::unordered_map<std::string, title_format_script> scripts_;
    std::string last_text_;
    const title_format_script* last_ = nullptr;
};

}  // namespace

void use_title_formatting(playlist_host_service& playlist, const title_format_script& display_format) {
    auto cache = std::make_shared<script_cache>(display_format);
    playlist.formatter = [cache](const compact_playlist& entries, int32_t index, const char* spec, std::string& out) {
        // Positions handed to scripts count from 1, while `index` counts from 0.
        const title_format_context context{entries.view(size_t(index), cache->resolved_path), index + 1,
                                           int32_t(entries.size())};
        cache->find(spec).evaluate(context, out);
        return true;
    };
}

}  // namespace vantory::player
