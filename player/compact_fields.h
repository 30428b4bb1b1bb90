#pragma once
// The fields of a compact playlist's entries, in a form of their own: a playlist names few
// fields a great many times, so each field gives its name as a one-byte number in the
// playlist's table of names, and short lengths take one byte.
//
// Layout, field after field in name order (the order of the field_list it was made from): the
// name's number, then the value's length and bytes. Number 0 stands for a name the full table
// could not number: the name's length and bytes follow it. Lengths are varints (player/varint.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "player/field_list.h"

namespace vantory::player {

class compact_fields {
public:
    // Answers `fields` in the compact form, numbering the names not numbered yet. The view is
    // valid until the next call.
    std::string_view encode(const field_list& fields);
    // The fields `compact` holds (what encode() answered).
    field_list decode(std::string_view compact) const;
    // Answers the value named `name` in `compact`, or nothing when there is none. May run on
    // other threads while encode() numbers new names: a number, once given, keeps its name.
    std::optional<std::string_view> find(std::string_view compact, std::string_view name) const;

private:
    static constexpr std::size_t most_names = 255;

    // The number of `name`, numbering it when new; 0 when the table is full.
    uint8_t number_of(std::string_view name);
    // Calls `visit(name, value)` for each field in `compact`, in order, until it answers true.
    template <typename Visitor>
    void visit_fields(std::string_view compact, Visitor&& visit) const;

    std::array<std::string, most_names + 1> names_;  // names_[n] is numbered n; names_[0] is unused
    std::size_t named_ = 0;                           // the numbers given: 1 to named_
    std::string encoded_;                             // what encode() answered last
};

}  // namespace vantory::player
