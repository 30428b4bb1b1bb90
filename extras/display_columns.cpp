/*
 * Keeps the configured display format and turns such a format into named columns.
 * `display_columns::read` walks the text once, building the column names and a spec in which byte
 * 31 stands only between columns. A line formatted with that spec can then be cut at that byte by
 * `line_cells::split`, so that cell N belongs to name N. Both classes store their strings end to
 * end, each closed by a NUL, and find one by walking from the start.
 */
#include "extras/display_columns.h"

#include <cstring>
#include <string_view>

#include "export/line_text.h"

namespace vantory::extras {

namespace {

growable_string& display_format_text() {
    static growable_string text;
    return text;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Answers how many tabs `$tab(...)` at `at` gives (1 without a count) and sets `end` past its
// ")"; 0 when `at` starts no such call.
int32_t tab_call(const char* at, const char*& end) {
    static constexpr char call[] = "$tab(";
    for (int32_t index = 0; index < 5; ++index) {
        // Setting bit 0x20 makes the letters match in either case, and stopping at the NUL keeps
        // the loop inside a short text.
        if (at[index] == '\0' || (at[index] | 0x20) != (call[index] | 0x20)) return 0;
    }
    const char* next = at + 5;
    int32_t count = 0;
    bool digits = false;
    // The bound keeps `count` from overflowing: "$tab(12345)" stops at 1234, finds "5" instead of
    // ")" and is no call. "$tab(0)" also answers 0, so both stay in the spec as written.
    while (is_digit(*next) && count < 1000) {
        count = count * 10 + (*next++ - '0');
        digits = true;
    }
    if (*next != ')') return 0;
    end = next + 1;
    return digits ? count : 1;
}

}  // namespace

const char* configured_display_format() {
    return display_format_text().get_length() > 0 ? display_format_text().get_text() : nullptr;
}

void set_configured_display_format(const char* text, int32_t length) {
    // An empty text is what `configured_display_format` takes for none, so null is stored as
    // length 0.
    display_format_text().set(text ? text : "", text ? length : 0);
}

bool display_columns::read(const char* text) {
    names_.clear();
    spec_.clear();
    count_ = 0;
    const char* copied = text;  // what of `text` is in `spec_`
    const auto copy_to = [this, &copied](const char* at) {
        const bool copied_all = spec_.append_bytes(copied, int32_t(at - copied));
        copied = at;
        return copied_all;
    };
    growable_string name;  // the names of the current column's fields, joined with " "
    const auto end_column = [this, &name] {
        // A name an earlier column has gets the column's number, so that JSON keys differ.
        growable_string earlier;
        // The column being ended is not counted yet, so `count_ + 1` is its number from 1:
        // "%artist%$tab()%artist%" gives "artist" and "artist 2". Nameless columns skip this, as
        // `append_name` numbers them.
        for (int32_t column = 0; column < count_ && name.get_length() > 0; ++column) {
            earlier.clear();
            append_name(column, earlier);
            if (std::string_view(earlier.get_text()) == std::string_view(name.get_text())) {
                name.append(" ");
                name.append_decimal(count_ + 1);
                break;
            }
        }
        ++count_;
        return names_.append_bytes(name.get_text(), name.get_length()) && names_.append_bytes("", 1);
    };
    bool quoted = false;
    for (const char* at = text; *at;) {
        // Quoted text is literal: a "%" or "$tab(" in it is passed over here and reaches the spec
        // unchanged with the next `copy_to`.
        if (*at == '\'') {
            quoted = !quoted;
            ++at;
            continue;
        }
        if (quoted) {
            ++at;
            continue;
        }
        const char* after = nullptr;
        if (const int32_t tabs = tab_call(at, after)) {
            if (!copy_to(at)) return false;
            // Each tab ends one column, so "%artist%$tab(3)%title%" gives "artist", two nameless
            // columns and "title", with three separators between them.
            for (int32_t tab = 0; tab < tabs; ++tab) {
                if (!end_column() || !spec_.append_bytes("$char(31)", 9)) return false;
                name.clear();
            }
            at = copied = after;
            continue;
        }
        if (*at == '%') {
            const char* close = at + 1;
            while (*close && *close != '%') ++close;
            // Without a closing "%" there is no field; the final `copy_to` takes the rest as it
            // stands.
            if (*close != '%') break;
            const char* field = at + 1;
            if (*field == '_') ++field;  // "%_length%" is the length
            growable_string lower;
            for (const char* c = field; c < close; ++c) {
                const char folded = *c >= 'A' && *c <= 'Z' ? char(*c - 'A' + 'a') : *c;
                if (!lower.append_bytes(&folded, 1)) return false;
            }
            // A field used twice in a column is named once.
            bool known = false;
            for (int32_t from = 0; from < name.get_length() && !known;) {
                int32_t to = name.find_byte(' ', from);
                if (to < 0) to = name.get_length();
                known = std::string_view(name.get_text() + from, std::size_t(to - from)) ==
                        std::string_view(lower.get_text(), std::size_t(lower.get_length()));
                from = to + 1;
            }
            if (!known && lower.get_length() > 0) {
                if ((name.get_length() > 0 && !name.append_bytes(" ", 1)) ||
                    !name.append_bytes(lower.get_text(), lower.get_length())) {
                    return false;
                }
            }
            // Wraps the field as "$replace(%title%,$char(9),' ',$char(31),' ')", since a byte 31
            // inside a value would shift all later cells by one. The lengths 9 and 28 must match
            // their literals.
            if (!copy_to(at) || !spec_.append_bytes("$replace(", 9) || !spec_.append_bytes(at, int32_t(close + 1 - at)) ||
                !spec_.append_bytes(",$char(9),' ',$char(31),' ')", 28)) {
                return false;
            }
            at = copied = close + 1;
            continue;
        }
        ++at;
    }
    // The last column has no tab after it and is ended here, so even an empty text gives one
    // column.
    return copy_to(copied + std::strlen(copied)) && end_column();
}

void display_columns::append_name(int32_t column, string_buffer& out) const {
    const char* at = names_.get_text();
    for (int32_t index = 0; index < count_; ++index) {
        const int32_t length = int32_t(std::strlen(at));
        if (index == column) {
            if (length > 0) {
                out.append(at, length);
                return;
            }
            break;
        }
        at += length + 1;
    }
    out.append("column ");
    out.append_decimal(column + 1);
}

bool line_cells::split(const string_buffer& line, char separator) {
    storage_.clear();
    count_ = 0;
    const char* const text = line.get_text();
    const int32_t length = line.get_length();
    growable_string scratch;
    // `<=` keeps an empty last cell: a line that ends in a separator gives one more cell after it,
    // and an empty line gives one empty cell.
    for (int32_t from = 0; from <= length;) {
        int32_t to = line.find_byte(separator, from);
        if (to < 0) to = length;
        // Bounded by the cell, so that a colour span cannot run into the next one.
        const text_bytes visible = visible_bytes(text + from, to - from, scratch);
        // `append_plain` makes a NUL inside a cell a space, so the NUL added here is the only one
        // and `strlen` in `operator[]` finds the true end.
        if (!visible.text || !append_plain(visible.text, visible.length, storage_) || !storage_.append_bytes("", 1)) {
            return false;
        }
        ++count_;
        from = to + 1;
    }
    return true;
}

// The answer points into `storage_`, so it holds only until the next `split`.
field_text line_cells::operator[](int32_t cell) const {
    const char* at = storage_.get_text();
    for (int32_t index = 0; index < count_; ++index) {
        const int32_t length = int32_t(std::strlen(at));
        if (index == cell) return {at, length};
        at += length + 1;
    }
    return {"", 0};
}

}  // namespace vantory::extras
