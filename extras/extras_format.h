#pragma once
// What every format of the extras shares: its own title-format spec (extras/entry_fields.h),
// no other view, and one way of rewriting a line from its fields.
#include "export/output_format.h"
#include "extras/entry_fields.h"

namespace vantory::extras {

class extras_format : public output_format {
public:
    service_base* query(const class_id&) override { return nullptr; }
    // Answers true with `entry_fields_spec`.
    bool get_default_format(string_buffer& out) override {
        out.replace(entry_fields_spec);
        return true;
    }

protected:
    ~extras_format() = default;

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
