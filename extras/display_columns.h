#pragma once
// Columns the user chooses: CSV, JSON and TSV write the display format's columns when one is
// configured (the component's "display_format" record, which `vantory export -d` sets). Each
// `$tab()` of it ends a column, and a column's name is made of the fields it uses ("%album artist%" gives "album artist",
// "%_length%" gives "length"; several are joined with " "; none gives "column N").
#include <cstdint>

#include "extras/entry_fields.h"
#include "kit/string_buffer.h"

namespace vantory::extras {

// The configured display format, or null when none is (the fixed columns are written then).
const char* configured_display_format();
// Sets it (a copy); null or "" forgets it.
void set_configured_display_format(const char* text, int32_t length);

class display_columns {
public:
    // Reads the columns of the display format `text`: their names, and the spec that formats
    // them (see `spec`). Answers false when memory ran out.
    bool read(const char* text);
    int32_t count() const { return count_; }
    // `text` with each `$tab(n)` made n unit separators ($char(31)) and each field's tabs and
    // unit separators made spaces, so that a cell ends only where a column does.
    const char* spec() const { return spec_.get_text(); }
    // The name of column `column` (from 0); for a column past `count`, "column N".
    void append_name(int32_t column, string_buffer& out) const;

private:
    growable_string names_;  // each column's name followed by a NUL
    growable_string spec_;
    int32_t count_ = 0;
};

// The cells of one formatted line: split at each `separator` byte, each made plain text as
// entry fields are (colour codes removed, control bytes spaces, bytes that are no UTF-8 U+FFFD).
class line_cells {
public:
    // Splits `line`; answers false when memory ran out.
    bool split(const string_buffer& line, char separator);
    int32_t count() const { return count_; }
    // Cell `cell` (from 0); "" past the last.
    field_text operator[](int32_t cell) const;

private:
    growable_string storage_;  // every cell followed by a NUL
    int32_t count_ = 0;
};

}  // namespace vantory::extras
