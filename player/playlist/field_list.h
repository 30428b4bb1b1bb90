#pragma once
// The fields of a playlist entry: (lower-case name, value) pairs kept in name order, all in one
// string. A playlist holds many entries of a few short fields each, and one block per entry
// costs a fraction of the time and memory of one block per field (or per tree node).
//
// Layout of `packed_`, field after field: the name's length and the value's length (4 bytes
// each, in the machine's order), then the name's bytes, then the value's.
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
    std::optional<std::string_view> find(std::string_view name) const { return find_in(packed_, name); }
    // The same over fields packed elsewhere (`packed()` of a list).
    static std::optional<std::string_view> find_in(std::string_view packed, std::string_view name) {
        for (std::size_t at = 0; at < packed.size(); at = next(packed, at)) {
            const field_text field = text_at(packed, at);
            if (field.first == name) return field.second;
        }
        return std::nullopt;
    }
    // The fields as they are packed, to be kept elsewhere and read with find_in() or
    // from_packed(); valid until the list changes.
    std::string_view packed() const { return packed_; }
    // A list of the fields `packed` (what `packed()` of a list answered).
    static field_list from_packed(std::string_view packed) {
        field_list list;
        list.packed_.assign(packed);
        return list;
    }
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
        return 2 * sizeof(uint32_t) + name.size() + value.size();
    }
    std::size_t byte_size() const { return packed_.size(); }
    void reserve(std::size_t bytes) { packed_.reserve(bytes); }

    // Calls `visit(name, value)` for each field in name order, copying nothing; the views are
    // valid during the call.
    template <typename Visitor>
    void for_each(Visitor&& visit) const {
        for (std::size_t at = 0; at < packed_.size(); at = next(packed_, at)) {
            const field_text field = text_at(packed_, at);
            visit(field.first, field.second);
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
    static uint32_t length_at(std::string_view packed, std::size_t at) {
        uint32_t length = 0;
        std::memcpy(&length, packed.data() + at, sizeof length);
        return length;
    }
    static field_text text_at(std::string_view packed, std::size_t at) {
        const uint32_t name_length = length_at(packed, at);
        const uint32_t value_length = length_at(packed, at + sizeof(uint32_t));
        const char* name = packed.data() + at + 2 * sizeof(uint32_t);
        return {std::string_view(name, name_length), std::string_view(name + name_length, value_length)};
    }
    static std::size_t next(std::string_view packed, std::size_t at) {
        return at + 2 * sizeof(uint32_t) + length_at(packed, at) + length_at(packed, at + sizeof(uint32_t));
    }

    std::string packed_;
};

inline void field_list::set(std::string_view name, std::string_view value) {
    if (name.size() > UINT32_MAX || value.size() > UINT32_MAX) throw std::length_error("field too long");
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
    for (; at < packed_.size(); at = next(packed_, at)) {
        const field_text field = text_at(packed_, at);
        if (field.first == name) {
            const auto new_length = uint32_t(value.size());
            packed_.replace(at + 2 * sizeof(uint32_t) + name.size(), field.second.size(), value.data(), value.size());
            std::memcpy(&packed_[at + sizeof(uint32_t)], &new_length, sizeof new_length);
            return;
        }
        if (field.first > name) break;
    }
    const uint32_t lengths[2] = {uint32_t(name.size()), uint32_t(value.size())};
    packed_.insert(at, bytes_for(name, value), '\0');
    char* out = &packed_[at];
    std::memcpy(out, lengths, sizeof lengths);
    if (!name.empty()) std::memcpy(out + sizeof lengths, name.data(), name.size());
    if (!value.empty()) std::memcpy(out + sizeof lengths + name.size(), value.data(), value.size());
}

}  // namespace vantory::player
