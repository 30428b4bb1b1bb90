#include "player/playlist/compact_playlist.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>

#include "player/playlist/varint.h"

namespace vantory::player {

namespace {
// Blocks grow from the first to the largest size, so that a short playlist holds little; a
// text too large for a quarter of a block gets a block of its own.
constexpr std::size_t first_block_size = std::size_t(1) << 12;
constexpr std::size_t largest_block_size = std::size_t(1) << 20;
// Parts cut their entries' bytes out of slabs that the playlist hands out from large pieces of
// memory it keeps: threads that each asked the system for their blocks took turns at the
// address space (every new mapping or heap step locks it, and stops the others' page faults).
// A part's slabs grow from the first to the largest size, so that a small part holds little.
constexpr std::size_t first_slab_size = std::size_t(1) << 16;
constexpr std::size_t largest_slab_size = std::size_t(1) << 20;
constexpr std::size_t slab_piece_size = std::size_t(1) << 25;
// Past this many folders, locations and resolved paths are stored whole: sharing no longer pays.
constexpr std::size_t most_folders = std::size_t(1) << 16;

// An entry's length takes one byte in the usual cases: a varint 0 for the unknown length (the
// quiet NaN, bit for bit), 2 + n for a whole number of seconds n, and otherwise 1 and the
// value's 8 bytes as they are.
constexpr uint64_t length_unknown = 0;
constexpr uint64_t length_as_is = 1;
constexpr uint64_t first_whole_length = 2;
constexpr double largest_whole_length = 9007199254740992.0;  // 2^53: each whole number below is exact

bool is_unknown_length(double length) {
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    return std::memcmp(&length, &unknown, sizeof length) == 0;
}

uint64_t length_code(double length) {
    if (is_unknown_length(length)) return length_unknown;
    if (length >= 0.0 && length < largest_whole_length && length == std::floor(length) && !std::signbit(length)) {
        return first_whole_length + uint64_t(length);
    }
    return length_as_is;
}

std::size_t length_size(double length) {
    const uint64_t code = length_code(length);
    return varint_size(code) + (code == length_as_is ? sizeof(double) : 0);
}

char* write_length(char* out, double length) {
    const uint64_t code = length_code(length);
    out = write_varint(out, code);
    if (code != length_as_is) return out;
    std::memcpy(out, &length, sizeof length);
    return out + sizeof length;
}

double read_length(const char*& at) {
    const uint64_t code = read_varint(at);
    if (code == length_unknown) return std::numeric_limits<double>::quiet_NaN();
    if (code >= first_whole_length) return double(code - first_whole_length);
    double length;
    std::memcpy(&length, at, sizeof length);
    at += sizeof length;
    return length;
}

}  // namespace

char* compact_playlist::storage(std::size_t size) {
    if (size > block_end_.left) {
        const bool own_block = size > largest_block_size / 4;
        const std::size_t next = block_size_ == 0 ? first_block_size : block_size_ * 2;
        block_size_ = next < largest_block_size ? next : largest_block_size;
        if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() * 2 + 8);
        blocks_.emplace_back(new char[own_block || size > block_size_ ? size : block_size_]);
        char* block = blocks_.back().get();
        if (own_block) return block;
        block_end_.free = block;
        block_end_.left = block_size_ > size ? block_size_ : size;
    }
    char* taken = block_end_.free;
    block_end_.free += size;
    block_end_.left -= size;
    return taken;
}

uint64_t compact_playlist::folder_code(std::string_view folder, uint64_t& last_code) {
    if (last_code >= first_folder && folder_of(last_code) == folder) return last_code;
    const auto known = folder_numbers_.find(folder);
    if (known != folder_numbers_.end()) return last_code = first_folder + known->second;
    if (folders_.size() >= most_folders) return 0;
    folders_.emplace_back(folder);
    const auto number = uint32_t(folders_.size() - 1);
    folder_numbers_.emplace(folders_.back(), number);
    return last_code = first_folder + number;
}

std::string_view compact_playlist::folder_of(uint64_t code) const {
    return code >= first_folder ? std::string_view(folders_[std::size_t(code - first_folder)]) : std::string_view();
}

compact_playlist::entry_parts compact_playlist::parts_of(const char* bytes) {
    entry_parts parts;
    if (!bytes) return parts;
    const char* at = bytes;
    parts.length = read_length(at);
    parts.location_folder = read_varint(at);
    const auto location_length = std::size_t(read_varint(at));
    parts.resolved = read_varint(at);
    const auto fields_length = std::size_t(read_varint(at));
    const auto whole_length = parts.resolved == resolved_whole ? std::size_t(read_varint(at)) : 0;
    parts.location = std::string_view(at, location_length);
    parts.fields = std::string_view(at + location_length, fields_length);
    parts.whole_resolved = std::string_view(at + location_length + fields_length, whole_length);
    return parts;
}

std::size_t compact_playlist::entry_measure::size(const char* bytes) {
    const std::string_view last = parts_of(bytes).whole_resolved;
    return std::size_t(last.data() + last.size() - bytes);
}

std::size_t compact_playlist::stored_size(const entry_parts& parts) {
    const bool whole = parts.resolved == resolved_whole;
    if (parts.location_folder == location_whole && whole && parts.location.empty() && parts.fields.empty() &&
        parts.whole_resolved.empty() && is_unknown_length(parts.length)) {
        return 0;
    }
    return length_size(parts.length) + varint_size(parts.location_folder) + varint_size(parts.location.size()) + varint_size(parts.resolved) +
           varint_size(parts.fields.size()) + (whole ? varint_size(parts.whole_resolved.size()) : 0) +
           parts.location.size() + parts.fields.size() + parts.whole_resolved.size();
}

void compact_playlist::write_parts(const entry_parts& parts, char* out) {
    out = write_length(out, parts.length);
    out = write_varint(out, parts.location_folder);
    out = write_varint(out, parts.location.size());
    out = write_varint(out, parts.resolved);
    out = write_varint(out, parts.fields.size());
    if (parts.resolved == resolved_whole) out = write_varint(out, parts.whole_resolved.size());
    for (const std::string_view text : {parts.location, parts.fields, parts.whole_resolved}) {
        if (!text.empty()) std::memcpy(out, text.data(), text.size());
        out += text.size();
    }
}

const char* compact_playlist::store(const entry_parts& parts, std::size_t size) {
    if (size == 0) return nullptr;
    char* const bytes = storage(size);
    write_parts(parts, bytes);
    return bytes;
}

template <class FolderCode, class Encode>
compact_playlist::entry_parts compact_playlist::parts_for(const playlist_entry& entry, FolderCode&& folder_code_of,
                                                          Encode&& encode) {
    const std::string_view location = entry.location;
    const std::string_view resolved = entry.resolved;
    entry_parts parts;
    parts.length = entry.length;
    parts.location = location;
    // The location's folder part, up to its last separator, is shared with the other entries
    // written in that folder. (A loop of its own: find_last_of looks each byte up in its set
    // of two, a call apiece.)
    std::size_t folder_end = location.size();
    while (folder_end > 0 && location[folder_end - 1] != '/' && location[folder_end - 1] != '\\') --folder_end;
    if (folder_end > 0) {
        parts.location_folder = folder_code_of(location.substr(0, folder_end), false);
        if (parts.location_folder != location_whole) parts.location = location.substr(folder_end);
    }
    parts.fields = encode(entry.fields);
    // A relative location resolves to its playlist's folder and itself: the folder is shared.
    const bool in_folder = !location.empty() && resolved.size() > location.size() &&
                           resolved.compare(resolved.size() - location.size(), location.size(), location) == 0;
    if (in_folder) parts.resolved = folder_code_of(resolved.substr(0, resolved.size() - location.size()), true);
    if (!location.empty() && resolved == location) parts.resolved = resolved_is_location;
    if (parts.resolved == resolved_whole) parts.whole_resolved = resolved;
    return parts;
}

void compact_playlist::append(const playlist_entry& entry) {
    const std::lock_guard<std::mutex> lock(tables_.mutex);
    const entry_parts parts = parts_for(
        entry,
        [this](std::string_view folder, bool resolved) {
            return folder_code(folder, resolved ? last_resolved_folder_ : last_location_folder_);
        },
        [this](const field_list& fields) { return fields_.encode(fields); });
    const std::size_t size = stored_size(parts);
    index_.push_back(store(parts, size), size);
}

char* compact_playlist::part_slab(std::size_t size) {
    const std::lock_guard<std::mutex> lock(tables_.mutex);
    if (size > slab_end_.left) {
        if (slab_pieces_.size() == slab_pieces_.capacity()) slab_pieces_.reserve(slab_pieces_.size() * 2 + 8);
        const std::size_t piece = std::max(size, slab_piece_size);
        // Its pages are touched only as the parts write into them.
        slab_pieces_.emplace_back(new char[piece]);
        slab_end_.free = slab_pieces_.back().get();
        slab_end_.left = piece;
    }
    char* slab = slab_end_.free;
    slab_end_.free += size;
    slab_end_.left -= size;
    return slab;
}

const char* compact_playlist::bytes_of(const part& from, std::size_t index) {
    const part::kept_entry& kept = from.kept_[index];
    return kept.size > 0 ? kept.bytes : nullptr;
}

void compact_playlist::append_from(part& from, std::size_t index) {
    index_.push_back(bytes_of(from, index), from.kept_[index].size);
}

void compact_playlist::replace_from(part& from, std::size_t index_in_part, std::size_t index) {
    index_.set(index, bytes_of(from, index_in_part));
}

char* compact_playlist::part::storage(std::size_t size) {
    if (size > block_left_) {
        // A large entry gets a slab of its own; the rest of the last slab stays in use.
        const std::size_t slab_size =
            slab_size_ == 0 ? first_slab_size : std::min(largest_slab_size, slab_size_ * 2);
        if (size > slab_size / 4) return owner_->part_slab(size);
        char* slab = owner_->part_slab(slab_size);
        slab_size_ = slab_size;
        block_free_ = slab;
        block_left_ = slab_size;
    }
    char* taken = block_free_;
    block_free_ += size;
    block_left_ -= size;
    return taken;
}

void compact_playlist::part::append(const playlist_entry& entry) {
    const entry_parts parts = parts_for(
        entry, [this](std::string_view folder, bool) { return folder_code(folder); },
        [this](const field_list& fields) {
            return compact_fields::encode_with(fields, fields_,
                                               [this](std::string_view name) { return field_number(name); });
        });
    const std::size_t size = stored_size(parts);
    if (kept_.size() == kept_.capacity()) kept_.reserve(kept_.empty() ? 1024 : kept_.size() * 2);
    char* const bytes = size > 0 ? storage(size) : nullptr;
    if (bytes) write_parts(parts, bytes);
    kept_.push_back({bytes, size});
}

void compact_playlist::part::clear() {
    // The bytes are the playlist's: those of entries it did not take stay unused, and the next
    // entries follow them in the same slab.
    kept_.clear();
}

uint64_t compact_playlist::part::folder_code(std::string_view folder) {
    const auto known = folder_codes_.find(folder);
    if (known != folder_codes_.end()) return known->second;
    uint64_t code = 0;
    {
        const std::lock_guard<std::mutex> lock(owner_->tables_.mutex);
        uint64_t no_last_code = location_whole;
        code = owner_->folder_code(folder, no_last_code);
    }
    folders_.emplace_back(folder);
    folder_codes_.emplace(folders_.back(), code);
    return code;
}

uint8_t compact_playlist::part::field_number(std::string_view name) {
    for (const auto& [known, number] : field_numbers_) {
        if (known == name) return number;
    }
    uint8_t number = 0;
    {
        const std::lock_guard<std::mutex> lock(owner_->tables_.mutex);
        number = owner_->fields_.number(name);
    }
    field_numbers_.emplace_back(name, number);
    return number;
}

void compact_playlist::append_empty(std::size_t count) {
    for (std::size_t added = 0; added < count; ++added) index_.push_back(nullptr, 0);
}

entry_view compact_playlist::view(std::size_t index, std::string& scratch) const {
    const entry_parts parts = parts_of(index_[index]);
    entry_view view;
    view.location = parts.location;
    view.fields = parts.fields;
    view.names = &fields_;
    view.length = parts.length;
    // A location or resolved path in parts is joined in one text: the resolved path's folder,
    // then the location's folder and the rest of the location.
    const std::string_view resolved_folder = folder_of(parts.resolved);
    const std::string_view location_folder = folder_of(parts.location_folder);
    if (!resolved_folder.empty() || !location_folder.empty()) {
        scratch.assign(resolved_folder).append(location_folder).append(parts.location);
        view.location = std::string_view(scratch).substr(resolved_folder.size());
        view.resolved = scratch;
    }
    if (parts.resolved == resolved_whole) view.resolved = parts.whole_resolved;
    if (parts.resolved == resolved_is_location) view.resolved = view.location;
    return view;
}

std::string_view compact_playlist::location(std::size_t index, std::string& scratch) const {
    const entry_parts parts = parts_of(index_[index]);
    if (parts.location_folder == location_whole) return parts.location;
    scratch.assign(folder_of(parts.location_folder)).append(parts.location);
    return scratch;
}

std::string compact_playlist::location(std::size_t index) const {
    std::string scratch;
    return std::string(location(index, scratch));
}

std::string compact_playlist::resolved(std::size_t index) const {
    std::string scratch;
    return std::string(view(index, scratch).resolved);
}

field_list compact_playlist::fields(std::size_t index) const { return fields_.decode(parts_of(index_[index]).fields); }

playlist_entry compact_playlist::entry(std::size_t index) const {
    std::string scratch;
    const entry_view view = this->view(index, scratch);
    playlist_entry copy;
    copy.location.assign(view.location);
    copy.resolved.assign(view.resolved);
    copy.fields = fields_.decode(view.fields);
    copy.length = view.length;
    return copy;
}

void compact_playlist::set_fields(std::size_t index, const field_list& fields) {
    // The location and a whole resolved path move along to the new bytes; the old ones stay
    // unused. Only this entry, the blocks and the names not numbered yet change.
    entry_parts parts = parts_of(index_[index]);
    const std::lock_guard<std::mutex> lock(tables_.mutex);
    parts.fields = fields_.encode(fields);
    index_.set(index, store(parts, stored_size(parts)));
}

double compact_playlist::length(std::size_t index) const {
    const char* at = index_[index];
    return at ? read_length(at) : std::numeric_limits<double>::quiet_NaN();
}

void compact_playlist::set_length(std::size_t index, double length) {
    // New bytes, never the old ones changed in place: other threads finding other entries may be
    // stepping over these.
    entry_parts parts = parts_of(index_[index]);
    parts.length = length;
    const std::lock_guard<std::mutex> lock(tables_.mutex);
    index_.set(index, store(parts, stored_size(parts)));
}

void compact_playlist::set_field(std::size_t index, std::string_view name, std::string_view value) {
    field_list changed = fields(index);
    changed.set(name, value);
    set_fields(index, changed);
}

void compact_playlist::truncate(std::size_t count) { index_.truncate(count); }

void compact_playlist::remove(const std::vector<std::size_t>& indexes) {
    if (indexes.empty()) return;
    entry_index<entry_measure> kept;
    kept.reserve(index_.size() - indexes.size());
    std::size_t next_removed = 0;
    for (std::size_t index = 0; index < index_.size(); ++index) {
        if (next_removed < indexes.size() && indexes[next_removed] == index) {
            ++next_removed;
            continue;
        }
        kept.push_back_measured(index_[index]);
    }
    index_ = std::move(kept);
}

void compact_playlist::reorder(const std::vector<std::size_t>& order) {
    // Found in order first, each a step from the one before, rather than in the new order.
    std::vector<const char*> bytes(index_.size());
    for (std::size_t index = 0; index < bytes.size(); ++index) bytes[index] = index_[index];
    entry_index<entry_measure> reordered;
    reordered.reserve(order.size());
    for (const std::size_t index : order) reordered.push_back_measured(bytes[index]);
    index_ = std::move(reordered);
}

void compact_playlist::clear() { *this = compact_playlist(); }

}  // namespace vantory::player
