/*
 * Turns field lists into packed bytes and back, swapping repeated names for one-byte numbers.
 * Encoding looks up or adds each name through number_of; decoding and finding share visit_fields,
 * which turns numbers back into names. Bytes are therefore readable only with the table that
 * numbered them.
 */
#include "player/playlist/compact_fields.h"

namespace vantory::player {

template <typename Visitor>
void compact_fields::visit_fields(std::string_view packed, const compact_fields* names, Visitor&& visit) {
    for (std::size_t at = 0; at < packed.size();) {
        // No end is passed here, so `packed` must hold whole fields.
        const encoded_field field = read_field(packed.data() + at);
        at += field.size;
        // The table is touched only for a numbered name, so null works when all are in place.
        const std::string_view name = field.number == name_in_place ? field.name : names->names_[field.number];
        if (visit(name, field.value)) return;
    }
}

uint8_t compact_fields::number_of(std::string_view name) {
    // A playlist has few names: looking through them beats hashing.
    for (std::size_t number = 1; number <= named_; ++number) {
        if (names_[number] == name) return uint8_t(number);
    }
    // After 255 names a new one gets 0, while known ones are still found above.
    if (named_ == most_names) return 0;
    // The slot is new: no entry, and so no reader on another thread, refers to it yet.
    names_[named_ + 1] = name;
    // Counted last: if storing the text throws, the number stays free.
    return uint8_t(++named_);
}

std::string_view compact_fields::encode(const field_list& fields) {
    return encode_with(fields, encoded_, [this](std::string_view name) { return number_of(name); });
}

field_list compact_fields::decode(std::string_view compact) const {
    field_list fields;
    std::size_t bytes = 0;
    // The first pass only sums the room needed, the second fills the list.
    visit_fields(compact, this, [&bytes](std::string_view name, std::string_view value) {
        bytes += field_list::bytes_for(name, value);
        return false;
    });
    fields.reserve(bytes);
    visit_fields(compact, this, [&fields](std::string_view name, std::string_view value) {
        fields.set(name, value);
        return false;
    });
    return fields;
}

std::optional<std::string_view> compact_fields::find(std::string_view packed, std::string_view name,
                                                     const compact_fields* names) {
    std::optional<std::string_view> found;
    visit_fields(packed, names, [&](std::string_view field_name, std::string_view value) {
        if (field_name == name) found = value;
        // Stops at the first match, even one with an empty value.
        return found.has_value();
    });
    return found;
}

}  // namespace vantory::player
