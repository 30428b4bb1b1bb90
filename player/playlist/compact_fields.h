#pragma once
// The fields of a compact playlist's entries, in a form of their own: a playlist names few
// fields a great many times, so each field gives its name as a one-byte number in the
// playlist's table of names, and short lengths take one byte.
//
// Layout, field after field in name order (the order of the field_list it was made from): the
// name's number, then the value's length and bytes. Number 0 stands for a name the full table
// could not number: the name's length and bytes follow it. Lengths are varints (player/playlist/varint.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "player/playlist/field_list.h"
#include "player/playlist/varint.h"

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
        size += 1 + varint_size(value.size()) + value.size();
        if (numbered == 0) size += varint_size(name.size()) + name.size();
    });
    out.resize(size);
    char* at = out.data();
    const auto write_with_length = [&at](std::string_view text) {
        at = write_varint(at, text.size());
        if (!text.empty()) std::memcpy(at, text.data(), text.size());
        at += text.size();
    };
    std::size_t written = 0;
    fields.for_each([&](std::string_view name, std::string_view value) {
        const uint8_t numbered = written < numbers.size() ? numbers[written] : number(name);
        ++written;
        *at++ = char(numbered);
        if (numbered == 0) write_with_length(name);
        write_with_length(value);
    });
    return out;
}

}  // namespace vantory::player
