#include "player/formatting/playlist_sort.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>

#include "player/text/natural_order.h"

namespace vantory::player {

void sort_playlist(compact_playlist& entries, const std::vector<title_format_script>& keys, bool reverse) {
    if (keys.empty() && !reverse) return;  // the order stays as it is
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    if (keys.empty()) {
        if (reverse) std::reverse(order.begin(), order.end());
        entries.reorder(order);
        return;
    }
    // Every key text is made once: texts[entry * keys.size() + key].
    const std::size_t width = keys.size();
    std::vector<std::string> texts(entries.size() * width);
    const auto total = static_cast<int32_t>(entries.size());
    std::string scratch;
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        const title_format_context context{entries.view(entry, scratch), static_cast<int32_t>(entry + 1), total};
        for (std::size_t key = 0; key < width; ++key) keys[key].evaluate(context, texts[entry * width + key]);
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t key = 0; key < width; ++key) {
            const int compared = natural_compare(texts[a * width + key], texts[b * width + key]);
            if (compared != 0) return reverse ? compared > 0 : compared < 0;
        }
        return false;
    });
    entries.reorder(order);
}

}  // namespace vantory::player
