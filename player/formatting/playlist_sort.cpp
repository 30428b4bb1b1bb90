#include "player/formatting/playlist_sort.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>

#include "player/text/natural_order.h"

namespace vantory::player {

namespace {

bool is_digits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// A date as tags write them: YYYY, YYYY-MM or YYYY-MM-DD, the last maybe followed by a time
// after `T` or a space (ISO 8601).
bool is_date(std::string_view text) {
    if (text.size() < 4 || !is_digits(text.substr(0, 4))) return false;
    if (text.size() == 4) return true;
    if (text.size() < 7 || text[4] != '-' || !is_digits(text.substr(5, 2))) return false;
    if (text.size() == 7) return true;
    if (text.size() < 10 || text[7] != '-' || !is_digits(text.substr(8, 2))) return false;
    return text.size() == 10 || text[10] == 'T' || text[10] == ' ';
}

bool is_missing(std::string_view text) { return text.empty() || text == "?"; }

}  // namespace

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
    // A key whose every text is a date or missing, one at least a date, compares by year: an
    // album whose tracks say 2001 and 2001-05-14 stays together. The whole dates then break
    // the ties that all keys leave.
    std::vector<std::size_t> date_keys;
    for (std::size_t key = 0; key < width; ++key) {
        bool dates = true;
        bool any_date = false;
        for (std::size_t entry = 0; entry < entries.size() && dates; ++entry) {
            const std::string& text = texts[entry * width + key];
            const bool date = is_date(text);
            any_date = any_date || date;
            dates = date || is_missing(text);
        }
        if (dates && any_date) date_keys.push_back(key);
    }
    // The texts of date keys stay for the tie-break; the others move into their sort keys.
    std::vector<natural_sort_key> sort_keys(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!std::binary_search(date_keys.begin(), date_keys.end(), i % width)) {
            sort_keys[i] = natural_sort_key(std::move(texts[i]));
        } else {
            sort_keys[i] = natural_sort_key(is_date(texts[i]) ? texts[i].substr(0, 4) : texts[i]);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t key = 0; key < width; ++key) {
            const int compared = compare(sort_keys[a * width + key], sort_keys[b * width + key]);
            if (compared != 0) return reverse ? compared > 0 : compared < 0;
        }
        for (const std::size_t key : date_keys) {
            const int compared = natural_compare(texts[a * width + key], texts[b * width + key]);
            if (compared != 0) return reverse ? compared > 0 : compared < 0;
        }
        return false;
    });
    entries.reorder(order);
}

}  // namespace vantory::player
