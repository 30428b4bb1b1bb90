#pragma once
// The player's playlist, kept compact: a playlist holds up to millions of entries of a few
// short texts each, and three heap strings per entry cost more time and memory than reading
// them. Each entry is one fixed record; its texts lie in large shared blocks; a resolved path
// that is a playlist's folder and the location as written shares the folder with every other
// entry of that folder, and one that is the location itself is not stored twice. Nothing is
// freed per entry.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/entry_view.h"
#include "player/field_list.h"
#include "player/playlist_entry.h"

namespace vantory::player {

class compact_playlist {
public:
    compact_playlist() = default;
    compact_playlist(const compact_playlist&) = delete;
    compact_playlist& operator=(const compact_playlist&) = delete;
    compact_playlist(compact_playlist&&) = default;
    compact_playlist& operator=(compact_playlist&&) = default;

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // Makes room for `count` entries in all.
    void reserve(std::size_t count) { records_.reserve(count); }
    // Appends a copy of `entry`. Throws std::bad_alloc when memory runs out (as a vector does).
    void append(const playlist_entry& entry);
    // Appends `count` entries without location, fields or length.
    void append_empty(std::size_t count);

    // Entry `index` (below size()); a resolved path split in two is joined in `scratch`, which
    // the view may then point into.
    entry_view view(std::size_t index, std::string& scratch) const;
    std::string_view location(std::size_t index) const;
    std::string resolved(std::size_t index) const;
    double length(std::size_t index) const { return records_[index].length; }
    field_list fields(std::size_t index) const;
    // A copy of entry `index` in the form the readers build.
    playlist_entry entry(std::size_t index) const;

    void set_length(std::size_t index, double length) { records_[index].length = length; }
    // Replaces the fields of entry `index` (the old bytes stay unused in their block). Changes
    // nothing but that entry and the blocks: other entries may be read meanwhile on other
    // threads, through view(), location() and resolved().
    void set_fields(std::size_t index, const field_list& fields);
    void set_field(std::size_t index, std::string_view name, std::string_view value);

    // Keeps the first `count` entries.
    void truncate(std::size_t count);
    // Removes the entries at `indexes` (ascending, each below size()), keeping the others' order.
    void remove(const std::vector<std::size_t>& indexes);
    // Puts the entries in the order `order` gives: entry i becomes the old entry order[i].
    // `order` holds every index below size() once.
    void reorder(const std::vector<std::size_t>& order);
    void clear();

private:
    static constexpr uint32_t stored_whole = UINT32_MAX;  // the resolved path follows the fields
    static constexpr uint32_t same_as_location = UINT32_MAX - 1;  // a URL or a path kept as written

    struct record {
        const char* bytes = nullptr;  // the location, then the fields, then a whole resolved path
        uint32_t location_length = 0;
        uint32_t fields_length = 0;
        // stored_whole: `resolved_length` bytes follow the fields (0: no resolved path);
        // same_as_location: the resolved path is the location; else it is
        // folders_[resolved_folder] followed by the whole location.
        uint32_t resolved_folder = stored_whole;
        uint32_t resolved_length = 0;
        double length = std::numeric_limits<double>::quiet_NaN();
    };

    // Room for `size` bytes that stay where they are until the playlist is cleared.
    char* storage(std::size_t size);
    // The folder number of `folder`, adding it when new; stored_whole when too many are known.
    uint32_t folder_number(std::string_view folder);
    void store(record& entry, std::string_view location, std::string_view fields, std::string_view resolved);

    std::vector<record> records_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* block_free_ = nullptr;  // the unused end of the last shared block
    std::size_t block_left_ = 0;
    std::size_t block_size_ = 0;
    std::deque<std::string> folders_;  // a deque: growing it never moves a text the map views
    std::unordered_map<std::string_view, uint32_t> folder_numbers_;  // views folders_' texts
    uint32_t last_folder_ = stored_whole;
};

}  // namespace vantory::player
