#pragma once
// The fields of a playlist entry: (lower-case name, value) pairs kept in name order, all in one
// string. A playlist holds many entries of a few short fields each, and one block per entry
// costs a fraction of the time and memory of one block per field (or per tree node).
//
// `packed_` holds them in the one field encoding (player/playlist/field_encoding.h), every
// name in place.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "player/playlist/field_encoding.h"

namespace vantory::player {

class field_list {
public:
    using value_type = std::pair<std::string, std::string>;  // name, value
    using field_text = std::pair<std::string_view, std::string_view>;

    // What `fields[name]` answers: assigning to it sets the field, reading it gives the value
    // (empty when there is none).
    class reference {
    public:
        reference(field_list& list, std::string_view name) : list_(list), name_(name) {}
        reference& operator=(std::string_view value) {
            list_.set(name_, value);
            return *this;
        }
        reference& operator=(const reference& other) { return *this = std::string_view(other); }
        operator std::string_view() const { return list_.find(name_).value_or(std::string_view()); }

    private:
        field_list& list_;
        std::string_view name_;
    };

    // Walks the fields in name order; each step hands out a copy of the name and the value.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = field_list::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = value_type;

        const_iterator(const std::string& packed, std::size_t at) : packed_(&packed), at_(at) {}
        value_type operator*() const {
            const field_text field = text_at(*packed_, at_);
            return {std::string(field.first), std::string(field.second)};
        }
        const_iterator& operator++() {
            at_ = next(*packed_, at_);
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const std::string* packed_;
        std::size_t at_;
    };

    field_list() = default;
    // Holds `fields`; of two with the same name the later one wins.
    field_list(std::initializer_list<field_text> fields) { *this = fields; }
    field_list& operator=(std::initializer_list<field_text> fields) {
        packed_.clear();
        for (const field_text& field : fields) set(field.first, field.second);
        return *this;
    }

    // Answers the value named `name`, or nothing when there is none. The view is valid until
    // the list changes.
    std::optional<std::string_view> find(std::string_view name) const {
        for (std::size_t at = 0; at < packed_.size();) {
            const encoded_field field = read_field(packed_.data() + at);
            if (field.name == name) return field.value;
            at += field.size;
        }
        return std::nullopt;
    }
    // The fields in the one field encoding, every name in place, to be read with
    // compact_fields::find(); valid until the list changes.
    std::string_view packed() const { return packed_; }
    // Answers the value named `name`; throws std::out_of_range when there is none.
    std::string_view at(std::string_view name) const {
        const std::optional<std::string_view> value = find(name);
        if (!value) throw std::out_of_range("no field of that name");
        return *value;
    }
    // Sets the field `name` to `value` (which may view this list), adding it in its place in
    // name order when there is none.
    void set(std::string_view name, std::string_view value);
    reference operator[](std::string_view name) { return reference(*this, name); }

    // The bytes a field takes; reserve() them before setting several fields to set them with
    // one allocation.
    static std::size_t bytes_for(std::string_view name, std::string_view value) {
        return field_size_in_place(name, value);
    }
    std::size_t byte_size() const { return packed_.size(); }
    void reserve(std::size_t bytes) { packed_.reserve(bytes); }

    // Calls `visit(name, value)` for each field in name order, copying nothing; the views are
    // valid during the call.
    template <typename Visitor>
    void for_each(Visitor&& visit) const {
        for (std::size_t at = 0; at < packed_.size();) {
            const encoded_field field = read_field(packed_.data() + at);
            visit(field.name, field.value);
            at += field.size;
        }
    }

    const_iterator begin() const { return const_iterator(packed_, 0); }
    const_iterator end() const { return const_iterator(packed_, packed_.size()); }
    bool empty() const { return packed_.empty(); }
    std::size_t size() const {
        std::size_t count = 0;
        for (std::size_t at = 0; at < packed_.size(); at = next(packed_, at)) ++count;
        return count;
    }

    friend bool operator==(const field_list& a, const field_list& b) { return a.packed_ == b.packed_; }
    friend bool operator!=(const field_list& a, const field_list& b) { return a.packed_ != b.packed_; }

private:
    static field_text text_at(std::string_view packed, std::size_t at) {
        const encoded_field field = read_field(packed.data() + at);
        return {field.name, field.value};
    }
    static std::size_t next(std::string_view packed, std::size_t at) { return at + read_field(packed.data() + at).size; }

    std::string packed_;
};

inline void field_list::set(std::string_view name, std::string_view value) {
    // A name or value viewing this list would move under the edit below.
    const auto inside = [this](std::string_view text) {
        return text.data() >= packed_.data() && text.data() < packed_.data() + packed_.size();
    };
    if (inside(name) || inside(value)) {
        const std::string name_copy(name);
        const std::string value_copy(value);
        set(name_copy, value_copy);
        return;
    }
    std::size_t at = 0;
    while (at < packed_.size()) {
        const encoded_field field = read_field(packed_.data() + at);
        const int order = field.name.compare(name);
        if (order == 0) {
            // The value and its length follow the name; only they change.
            const std::size_t value_at = at + 1 + varint_size(name.size()) + name.size();
            char length[10];
            const auto length_size = std::size_t(write_varint(length, value.size()) - length);
            packed_.replace(value_at, varint_size(field.value.size()) + field.value.size(),
                            length_size + value.size(), '\0');
            std::memcpy(&packed_[value_at], length, length_size);
            if (!value.empty()) std::memcpy(&packed_[value_at + length_size], value.data(), value.size());
            return;
        }
        if (order > 0) break;
        at += field.size;
    }
    packed_.insert(at, bytes_for(name, value), '\0');
    write_field(&packed_[at], name_in_place, name, value);
}

}  // namespace vantory::player
