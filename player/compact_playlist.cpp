/*
 * Packs each entry's texts end to end in append-only blocks and keeps one small record per entry
 * that says where they lie and how its resolved path is rebuilt. append() goes through store(),
 * which picks one of three forms for the resolved path and takes bytes from storage(); view()
 * reverses that choice. Editing the fields writes a fresh copy of the entry's bytes, while
 * removing, truncating and reordering move records only. Bytes given up this way stay in their
 * block until clear() or destruction.
 */
#include "player/compact_playlist.h"

#include <cstring>
#include <new>
#include <stdexcept>

namespace vantory::player {

namespace {
// Blocks grow from the first to the largest size, so that a short playlist holds little; a
// text too large for a quarter of a block gets a block of its own.
constexpr std::size_t first_block_size = std::size_t(1) << 12;
constexpr std::size_t largest_block_size = std::size_t(1) << 20;
// Past this many folders, resolved paths are stored whole: sharing no longer pays.
constexpr std::size_t most_folders = std::size_t(1) << 16;

// Record lengths are 32 bits wide, so a longer text throws here instead of being cut. store() and
// set_fields() call this before they take any block bytes.
uint32_t length_of(std::string_view text) {
    if (text.size() >= UINT32_MAX) throw std::length_error("playlist text too long");
    return uint32_t(text.size());
}
}  // namespace

// Hands out the next `size` bytes of the shared block, starting a new block when the rest is too
// short; that rest is then given up. Shared blocks double from 4096 bytes up to 1 MiB, which the
// ninth reaches if none is skipped.
char* compact_playlist::storage(std::size_t size) {
    if (size > block_left_) {
        // With a 1 MiB maximum, a text run above 262144 bytes counts as large. It gets a block of
        // exactly its size, and the current shared block stays in use for later requests.
        const bool own_block = size > largest_block_size / 4;
        const std::size_t next = blocks_.empty() ? first_block_size : block_size_ * 2;
        block_size_ = next < largest_block_size ? next : largest_block_size;
        // Growing the vector before the allocation means emplace_back() cannot throw while the new
        // array is still a bare pointer, which would leak it.
        if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() * 2 + 8);
        blocks_.emplace_back(new char[own_block || size > block_size_ ? size : block_size_]);
        char* block = blocks_.back().get();
        if (own_block) return block;
        block_free_ = block;
        // An early block can be smaller than the request: with a block size of 4096, a request for
        // 5000 bytes gets a block of 5000, which is used up at once.
        block_left_ = block_size_ > size ? block_size_ : size;
    }
    char* taken = block_free_;
    block_free_ += size;
    block_left_ -= size;
    return taken;
}

uint32_t compact_playlist::folder_number(std::string_view folder) {
    // A run of entries from one folder is answered by a single text comparison, without hashing.
    if (last_folder_ != stored_whole && folders_[last_folder_] == folder) return last_folder_;
    const auto known = folder_numbers_.find(folder);
    if (known != folder_numbers_.end()) return last_folder_ = known->second;
    // Only new folders are turned away at the limit; known ones are still found above. Numbers
    // therefore stay below 65536 and cannot collide with the two marker values at the top of the
    // range.
    if (folders_.size() >= most_folders) return stored_whole;
    folders_.emplace_back(folder);
    const auto number = uint32_t(folders_.size() - 1);
    // The key has to view the deque's own copy, since `folder` points into the caller's text,
    // which may be gone after the call.
    folder_numbers_.emplace(folders_.back(), number);
    return last_folder_ = number;
}

// Fills the text part of `entry`, leaving its length in time alone. Location "a/b.ogg" with
// resolved path "/music/a/b.ogg" shares the folder "/music/", separator included, and stores only
// the location and the fields.
void compact_playlist::store(record& entry, std::string_view location, std::string_view fields,
                             std::string_view resolved) {
    entry.location_length = length_of(location);
    entry.fields_length = length_of(fields);
    entry.resolved_folder = stored_whole;
    // A relative location resolves to its playlist's folder and itself: the folder is shared.
    const bool in_folder = !location.empty() && resolved.size() > location.size() &&
                           resolved.compare(resolved.size() - location.size(), location.size(), location) == 0;
    // When the folder table is full this yields stored_whole, so the path is simply written out
    // after the fields below.
    if (in_folder) entry.resolved_folder = folder_number(resolved.substr(0, resolved.size() - location.size()));
    if (!location.empty() && resolved == location) entry.resolved_folder = same_as_location;
    const std::string_view stored = entry.resolved_folder == stored_whole ? resolved : std::string_view();
    entry.resolved_length = entry.resolved_folder == stored_whole ? length_of(resolved) : 0;
    const std::size_t size = location.size() + fields.size() + stored.size();
    // An entry without any text takes no storage and keeps a null pointer; the guards below keep
    // memcpy from being handed that null.
    char* bytes = size > 0 ? storage(size) : nullptr;
    if (!location.empty()) std::memcpy(bytes, location.data(), location.size());
    if (!fields.empty()) std::memcpy(bytes + location.size(), fields.data(), fields.size());
    if (!stored.empty()) std::memcpy(bytes + location.size() + fields.size(), stored.data(), stored.size());
    entry.bytes = bytes;
}

void compact_playlist::append(const playlist_entry& entry) {
    // Room for the record is made first, so push_back() cannot fail after the texts are stored. If
    // store() throws, the playlist keeps its old size.
    if (records_.size() == records_.capacity()) records_.reserve(records_.empty() ? 16 : records_.size() * 2);
    record added;
    added.length = entry.length;
    store(added, entry.location, entry.fields.packed(), entry.resolved);
    records_.push_back(added);
}

// The default record has null bytes, zero lengths and a NaN length, which view() turns into empty
// texts.
void compact_playlist::append_empty(std::size_t count) { records_.resize(records_.size() + count); }

// The location and fields point into the blocks. A resolved path joined from a folder points into
// `scratch` and lasts only until that string is changed or destroyed, so a caller holding two
// views needs two scratch strings.
entry_view compact_playlist::view(std::size_t index, std::string& scratch) const {
    const record& entry = records_[index];
    entry_view view;
    view.location = std::string_view(entry.bytes, entry.location_length);
    view.fields = std::string_view(entry.bytes + entry.location_length, entry.fields_length);
    view.length = entry.length;
    if (entry.resolved_folder == stored_whole) {
        view.resolved = std::string_view(entry.bytes + entry.location_length + entry.fields_length, entry.resolved_length);
    } else if (entry.resolved_folder == same_as_location) {
        view.resolved = view.location;
    } else {
        scratch.assign(folders_[entry.resolved_folder]);
        scratch.append(view.location);
        view.resolved = scratch;
    }
    return view;
}

std::string_view compact_playlist::location(std::size_t index) const {
    return std::string_view(records_[index].bytes, records_[index].location_length);
}

std::string compact_playlist::resolved(std::size_t index) const {
    std::string scratch;
    return std::string(view(index, scratch).resolved);
}

field_list compact_playlist::fields(std::size_t index) const {
    const record& entry = records_[index];
    return field_list::from_packed(std::string_view(entry.bytes + entry.location_length, entry.fields_length));
}

playlist_entry compact_playlist::entry(std::size_t index) const {
    std::string scratch;
    const entry_view view = this->view(index, scratch);
    playlist_entry copy;
    copy.location.assign(view.location);
    copy.resolved.assign(view.resolved);
    copy.fields = field_list::from_packed(view.fields);
    copy.length = view.length;
    return copy;
}

void compact_playlist::set_fields(std::size_t index, const field_list& fields) {
    record& entry = records_[index];
    // The location and a whole resolved path move along to the new bytes; the old ones stay
    // unused. Only this record and the blocks change.
    const std::string_view packed = fields.packed();
    // A text that is too long throws here, before the entry is touched.
    const uint32_t fields_length = length_of(packed);
    // A shared folder or a path equal to the location needs no bytes moved, because both are
    // rebuilt from the location.
    const std::size_t whole = entry.resolved_folder == stored_whole ? entry.resolved_length : 0;
    const std::size_t size = entry.location_length + packed.size() + whole;
    char* bytes = size > 0 ? storage(size) : nullptr;
    if (entry.location_length > 0) std::memcpy(bytes, entry.bytes, entry.location_length);
    if (!packed.empty()) std::memcpy(bytes + entry.location_length, packed.data(), packed.size());
    if (whole > 0) std::memcpy(bytes + entry.location_length + packed.size(), entry.bytes + entry.location_length + entry.fields_length, whole);
    // The record is switched over only after the copies: they read from the old bytes, and the old
    // fields_length locates the whole resolved path.
    entry.bytes = bytes;
    entry.fields_length = fields_length;
}

// Rewrites the entry's whole field list, so setting several fields one by one leaves an unused
// copy behind each time; set_fields() does it in one go.
void compact_playlist::set_field(std::size_t index, std::string_view name, std::string_view value) {
    field_list changed = fields(index);
    changed.set(name, value);
    set_fields(index, changed);
}

void compact_playlist::truncate(std::size_t count) {
    if (count < records_.size()) records_.resize(count);
}

// Closes the gaps in one pass. Removing {1, 3} from five entries moves record 2 to slot 1 and
// record 4 to slot 2, then cuts the size to 3. The indexes must ascend without duplicates, as the
// cursor into them advances only on a match.
void compact_playlist::remove(const std::vector<std::size_t>& indexes) {
    if (indexes.empty()) return;
    std::size_t kept = indexes.front();
    std::size_t next_removed = 0;
    for (std::size_t index = kept; index < records_.size(); ++index) {
        if (next_removed < indexes.size() && indexes[next_removed] == index) {
            ++next_removed;
            continue;
        }
        records_[kept++] = records_[index];
    }
    records_.resize(kept);
}

void compact_playlist::reorder(const std::vector<std::size_t>& order) {
    std::vector<record> reordered;
    reordered.reserve(order.size());
    // Copying a record copies just its pointer and numbers, so the texts stay put. Order {2, 0, 1}
    // puts the old third entry first.
    for (const std::size_t index : order) reordered.push_back(records_[index]);
    records_ = std::move(reordered);
}

// Assigning a fresh playlist frees the blocks and also resets the block cursor and last_folder_,
// which would otherwise refer to storage and folders that are gone. Views taken earlier become
// invalid.
void compact_playlist::clear() { *this = compact_playlist(); }

}  // namespace vantory::player
