#pragma once
// The table of field names of a compact playlist. A playlist names few fields a great many
// times, so its entries keep their fields in the one field encoding
// (player/playlist/field_encoding.h) with each name given as its one-byte number here; only a
// name the full table could not number stays in place.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "player/playlist/field_encoding.h"
#include "player/playlist/field_list.h"
#include "player/playlist/reset_by_move.h"

namespace vantory::player {

class compact_fields {
public:
    // Answers `fields` in the compact form, numbering the names not numbered yet. The view is
    // valid until the next call.
    std::string_view encode(const field_list& fields);
    // The same in `out`, each name numbered by `number(name)`: the numbers this table gives
    // (number() below), perhaps remembered by a thread that asks for them seldom.
    template <class Number>
    static std::string_view encode_with(const field_list& fields, std::string& out, Number&& number);
    // The number of `name`, numbering it when new; 0 when the table is full. Once given, a
    // number keeps its name.
    uint8_t number(std::string_view name) { return number_of(name); }
    // The fields `compact` holds (what encode() answered).
    field_list decode(std::string_view compact) const;
    // Answers the value named `name` in `packed`, or nothing when there is none. `names` is the
    // table that numbered its names, or null when every name is in place (a field_list's
    // `packed()`). May run on other threads while encode() numbers new names: a number, once
    // given, keeps its name.
    static std::optional<std::string_view> find(std::string_view packed, std::string_view name,
                                                const compact_fields* names);

private:
    static constexpr std::size_t most_names = 255;

    // The number of `name`, numbering it when new; 0 when the table is full.
    uint8_t number_of(std::string_view name);
    // Calls `visit(name, value)` for each field in `packed`, in order, until it answers true;
    // `names` numbered them (null: every name is in place).
    template <typename Visitor>
    static void visit_fields(std::string_view packed, const compact_fields* names, Visitor&& visit);

    std::array<std::string, most_names + 1> names_;  // names_[n] is numbered n; names_[0] is unused
    reset_by_move<std::size_t> named_;                // the numbers given: 1 to named_
    std::string encoded_;                             // what encode() answered last
};

template <class Number>
std::string_view compact_fields::encode_with(const field_list& fields, std::string& out, Number&& number) {
    // Sized first, then written in place: appending piece by piece cost more than the rest of
    // keeping an entry. The numbers found while sizing are kept for writing; the fields of a
    // list longer than that are numbered again, with the same answer (a number once given stays).
    std::array<uint8_t, 16> numbers{};
    std::size_t counted = 0;
    std::size_t size = 0;
    fields.for_each([&](std::string_view name, std::string_view value) {
        const uint8_t numbered = number(name);
        if (counted < numbers.size()) numbers[counted] = numbered;
        ++counted;
        size += numbered == name_in_place ? field_size_in_place(name, value) : numbered_field_size(value);
    });
    out.resize(size);
    char* at = out.data();
    std::size_t written = 0;
    fields.for_each([&](std::string_view name, std::string_view value) {
        const uint8_t numbered = written < numbers.size() ? numbers[written] : number(name);
        ++written;
        at = write_field(at, numbered, name, value);
    });
    return out;
}

}  // namespace vantory::player
