#include "player/playlist/compact_fields.h"

namespace vantory::player {

template <typename Visitor>
void compact_fields::visit_fields(std::string_view compact, Visitor&& visit) const {
    const char* at = compact.data();
    const char* const end = at + compact.size();
    while (at < end) {
        const auto number = uint8_t(*at++);
        std::string_view name = names_[number];
        if (number == 0) {
            const auto name_length = std::size_t(read_varint(at));
            name = std::string_view(at, name_length);
            at += name_length;
        }
        const auto value_length = std::size_t(read_varint(at));
        const std::string_view value(at, value_length);
        at += value_length;
        if (visit(name, value)) return;
    }
}

uint8_t compact_fields::number_of(std::string_view name) {
    // A playlist has few names: looking through them beats hashing.
    for (std::size_t number = 1; number <= named_; ++number) {
        if (names_[number] == name) return uint8_t(number);
    }
    if (named_ == most_names) return 0;
    // The slot is new: no entry, and so no reader on another thread, refers to it yet.
    names_[named_ + 1] = name;
    return uint8_t(++named_);
}

std::string_view compact_fields::encode(const field_list& fields) {
    return encode_with(fields, encoded_, [this](std::string_view name) { return number_of(name); });
}

field_list compact_fields::decode(std::string_view compact) const {
    field_list fields;
    std::size_t bytes = 0;
    visit_fields(compact, [&bytes](std::string_view name, std::string_view value) {
        bytes += field_list::bytes_for(name, value);
        return false;
    });
    fields.reserve(bytes);
    visit_fields(compact, [&fields](std::string_view name, std::string_view value) {
        fields.set(name, value);
        return false;
    });
    return fields;
}

std::optional<std::string_view> compact_fields::find(std::string_view compact, std::string_view name) const {
    std::optional<std::string_view> found;
    visit_fields(compact, [&](std::string_view field_name, std::string_view value) {
        if (field_name == name) found = value;
        return found.has_value();
    });
    return found;
}

}  // namespace vantory::player
