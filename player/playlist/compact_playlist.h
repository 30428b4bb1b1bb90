#pragma once
// The player's playlist, kept compact: a playlist holds up to millions of entries of a few
// short texts each, and three heap strings per entry cost more time and memory than reading
// them. Each entry's bytes lie in large shared blocks, found through an entry_index: its length,
// then its texts, their lengths in a few bytes before them; its fields name their names by
// number (compact_fields). Folders are shared: a location as written keeps only what follows its
// folder part ("music/12/"), and a resolved path that is a playlist's folder and the location
// shares that folder with every other entry of it; one that is the location itself is not
// stored twice. Nothing is freed per entry.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "player/playlist/compact_fields.h"
#include "player/playlist/entry_index.h"
#include "player/playlist/entry_view.h"
#include "player/playlist/field_list.h"
#include "player/playlist/playlist_entry.h"
#include "player/playlist/reset_by_move.h"

namespace vantory::player {

class compact_playlist {
public:
    compact_playlist() = default;
    compact_playlist(const compact_playlist&) = delete;
    compact_playlist& operator=(const compact_playlist&) = delete;
    compact_playlist(compact_playlist&&) = default;
    compact_playlist& operator=(compact_playlist&&) = default;

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.size() == 0; }
    // Makes room for `count` entries in all.
    void reserve(std::size_t count) { index_.reserve(count); }
    // The entries there is room for without growing.
    std::size_t capacity() const { return index_.capacity(); }
    // Appends a copy of `entry`. Throws std::bad_alloc when memory runs out (as a vector does).
    void append(const playlist_entry& entry);
    // Appends `count` entries without location, fields or length.
    void append_empty(std::size_t count);

    // Entries made on a thread of their own, to be appended later, in order, on the playlist's
    // (append_from). A part numbers its folders and field names in the playlist's tables, which
    // the playlist guards for it, and remembers the numbers, so that it seldom has to ask. It
    // writes each entry's bytes where they stay, in slabs the playlist keeps: appending takes
    // them over, not a copy.
    class part {
    public:
        explicit part(compact_playlist& owner) : owner_(&owner) {}
        part(const part&) = delete;
        part& operator=(const part&) = delete;
        part(part&&) = default;
        part& operator=(part&&) = default;
        // Makes entry size() from `entry`. Throws std::bad_alloc when memory runs out.
        void append(const playlist_entry& entry);
        std::size_t size() const { return kept_.size(); }
        // Forgets the entries, keeping the numbers for the next ones.
        void clear();

    private:
        friend class compact_playlist;
        struct kept_entry {
            const char* bytes;  // in a slab of the playlist's
            std::size_t size;   // 0: no location, fields, resolved path or length
        };
        // Room for `size` bytes in the part's slab.
        char* storage(std::size_t size);
        // The code of the folder `folder` in the playlist's table (see folder_code()).
        uint64_t folder_code(std::string_view folder);
        uint8_t field_number(std::string_view name);

        compact_playlist* owner_;
        char* block_free_ = nullptr;  // the unused end of the last slab
        std::size_t block_left_ = 0;
        std::size_t slab_size_ = 0;  // the size of the last slab taken
        std::vector<kept_entry> kept_;
        std::string fields_;  // the last entry's fields, encoded
        // The codes and numbers given so far. Folders: a deque, as the map views its texts.
        std::deque<std::string> folders_;
        std::unordered_map<std::string_view, uint64_t> folder_codes_;
        std::vector<std::pair<std::string, uint8_t>> field_numbers_;
    };
    // Appends entry `index` of `from` (below from.size()), as append() would have appended the
    // entry it was made from. `from` must be made for this playlist and no longer be appended to
    // until it is cleared. The entry's bytes stay where the part wrote them, in the playlist's
    // slabs.
    void append_from(part& from, std::size_t index);
    // Makes entry `index` (below size()) entry `index_in_part` of `from`, its bytes where the part
    // wrote them as for append_from: what set_fields and set_length would make of it, when `from`
    // holds the entry changed so. Changes nothing but that entry, as set_fields does. Throws
    // std::bad_alloc when memory runs out, having changed nothing.
    void replace_from(part& from, std::size_t index_in_part, std::size_t index);

    // Entry `index` (below size()); a location or resolved path kept in parts is joined in
    // `scratch`, which the view may then point into.
    entry_view view(std::size_t index, std::string& scratch) const;
    // The location of entry `index` as written; one kept in parts is joined in `scratch`, which
    // the answer may then view.
    std::string_view location(std::size_t index, std::string& scratch) const;
    // The same, as a text of its own.
    std::string location(std::size_t index) const;
    std::string resolved(std::size_t index) const;
    double length(std::size_t index) const;
    field_list fields(std::size_t index) const;
    // A copy of entry `index` in the form the readers build.
    playlist_entry entry(std::size_t index) const;

    // Changes nothing but entry `index` and the blocks, as set_fields does: other entries may be
    // read meanwhile on other threads.
    void set_length(std::size_t index, double length);
    // Replaces the fields of entry `index` (the old bytes stay unused in their block). Changes
    // nothing but that entry, the blocks and the field names not numbered yet: other entries
    // may be read meanwhile on other threads, through view() (its fields too), location() and
    // resolved(). Throws std::bad_alloc when memory runs out, having changed nothing.
    void set_fields(std::size_t index, const field_list& fields);
    void set_field(std::size_t index, std::string_view name, std::string_view value);

    // Keeps the first `count` entries.
    void truncate(std::size_t count);
    // Removes the entries at `indexes` (ascending, each below size()), keeping the others' order.
    // Throws std::bad_alloc when memory runs out, having changed nothing.
    void remove(const std::vector<std::size_t>& indexes);
    // Puts the entries in the order `order` gives: entry i becomes the old entry order[i].
    // `order` holds every index below size() once. Throws std::bad_alloc when memory runs out,
    // having changed nothing.
    void reorder(const std::vector<std::size_t>& order);
    void clear();

private:
    // An entry's bytes begin with its length (see write_length), then four varints: how the
    // location begins (location_whole, or
    // first_folder + n for folders_[n] followed by the rest of it), the length of the location
    // or its rest, where the resolved path is (resolved_whole, resolved_is_location, or
    // first_folder + n for folders_[n] followed by the location) and the fields' length; a
    // fifth, the resolved path's length, follows when it is kept whole. Then come the location
    // or its rest, the fields (compact_fields' form) and a resolved path kept whole.
    static constexpr uint64_t location_whole = 0;
    static constexpr uint64_t resolved_whole = 0;  // a resolved path length 0 is none
    static constexpr uint64_t resolved_is_location = 1;
    static constexpr uint64_t first_folder = 2;

    // The size of an entry's bytes, as the index steps over them.
    struct entry_measure {
        static std::size_t size(const char* bytes);
    };

    struct entry_parts {
        double length = std::numeric_limits<double>::quiet_NaN();
        uint64_t location_folder = location_whole;
        std::string_view location;  // the location, or what follows its folder
        uint64_t resolved = resolved_whole;
        std::string_view fields;
        std::string_view whole_resolved;
    };
    // An entry's bytes (null: no location, fields, resolved path or length), taken apart.
    static entry_parts parts_of(const char* bytes);

    // Room for `size` bytes that stay where they are until the playlist is cleared.
    char* storage(std::size_t size);
    // A slab of `size` bytes for a part, kept until the playlist is cleared; on the part's
    // thread, under tables_.
    char* part_slab(std::size_t size);
    // The bytes of entry `index` of `from`, which stay in the playlist's slabs; null for none.
    static const char* bytes_of(const part& from, std::size_t index);
    // The code of a text that begins with `folder`: the folder's number, adding it when new,
    // plus first_folder; 0 (location_whole, resolved_whole) when too many folders are known.
    // `last_code` is the code this answered last for texts of the same kind. Only with tables_
    // held.
    uint64_t folder_code(std::string_view folder, uint64_t& last_code);
    // The folder that a code from folder_code() stands for; empty for a code below first_folder.
    std::string_view folder_of(uint64_t code) const;
    // The parts of `entry`; `folder_code_of(folder, last_code)` and `encode(fields)` number its
    // folders and encode its fields.
    template <class FolderCode, class Encode>
    static entry_parts parts_for(const playlist_entry& entry, FolderCode&& folder_code_of, Encode&& encode);
    // The size of an entry's bytes; 0 when all of it is empty.
    static std::size_t stored_size(const entry_parts& parts);
    // Writes an entry's bytes at `out`, which has room for stored_size(parts) of them.
    static void write_parts(const entry_parts& parts, char* out);
    // Writes an entry's bytes, `size` of them (stored_size), into the blocks; null when all of
    // it is empty.
    const char* store(const entry_parts& parts, std::size_t size);

    // A mutex that a move leaves behind: the tables it guards are moved only while no part is
    // made for the playlist.
    struct table_lock {
        table_lock() = default;
        table_lock(table_lock&&) noexcept {}
        table_lock& operator=(table_lock&&) noexcept { return *this; }
        std::mutex mutex;
    };

    entry_index<entry_measure> index_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    // The unused end of a block or piece; a playlist moved from keeps none, as its blocks and
    // pieces went with the move.
    struct piece_end {
        reset_by_move<char*> free;
        reset_by_move<std::size_t> left;
    };
    // The pieces parts' slabs are cut from; under tables_.
    std::vector<std::unique_ptr<char[]>> slab_pieces_;
    piece_end slab_end_;  // the unused end of the last piece parts' slabs are cut from
    piece_end block_end_;  // the unused end of the last shared block
    reset_by_move<std::size_t> block_size_;
    std::deque<std::string> folders_;  // a deque: growing it never moves a text the map views
    std::unordered_map<std::string_view, uint32_t> folder_numbers_;  // views folders_' texts
    // The codes folder_code() answered last; a playlist moved from keeps none, as its folders
    // went with the move.
    reset_by_move<uint64_t> last_location_folder_{location_whole};
    reset_by_move<uint64_t> last_resolved_folder_{resolved_whole};
    compact_fields fields_;  // the names of the entries' fields
    // Guards folders_, folder_numbers_ and fields_' numbering while parts are made on other
    // threads: the playlist's own thread takes it too when it numbers folders or names.
    table_lock tables_;
};

}  // namespace vantory::player
