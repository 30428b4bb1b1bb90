#pragma once
// What every format of the extras shares: its texts as data, its title-format spec
// (`entry_fields_spec`, extras/entry_fields.h, in each description), the count of the entries
// it wrote, and one way of rewriting a line from its fields.
#include <cstdint>

#include "export/described_format.h"
#include "extras/entry_fields.h"

namespace vantory::extras {

class extras_format : public described_format {
protected:
    explicit extras_format(const format_description& description) : described_format(description) {}
    ~extras_format() = default;

    // Counts one more entry and answers its number, from 1.
    int64_t number_next_entry() { return ++entries_; }
    // The count of entries numbered so far.
    int64_t entries() const { return entries_; }

    // Rewrites `line` into the text `write(fields, out)` appends to an empty `out`. When the
    // line cannot be split for want of memory it is left as it was.
    template <class Write>
    static void rewrite_line(string_buffer& line, Write&& write) {
        entry_fields fields;
        if (!split_entry_fields(line, fields)) return;
        growable_string out;
        write(fields, out);
        line.set(out.get_text(), out.get_length());
    }

private:
    int64_t entries_ = 0;
};

// The extras' formats, one per format file, in the menu's order (extras/extras_entry.cpp
// registers them). Each answers a new object (count 1), or null when memory cannot be had.
output_format* create_m3u8_format() noexcept;
output_format* create_pls_format() noexcept;
output_format* create_xspf_format() noexcept;
output_format* create_csv_format() noexcept;
output_format* create_json_format() noexcept;
output_format* create_markdown_table_format() noexcept;
output_format* create_html5_page_format() noexcept;

}  // namespace vantory::extras
