#pragma once
// What every format of the extras shares: its texts as data, its title-format spec
// (`entry_fields_spec`, extras/entry_fields.h, in each description), the count of the entries
// it wrote, where its file goes (for the formats that write locations), and one way of
// rewriting a line from its fields.
#include <cstdint>

#include "export/described_format.h"
#include "export/output_destination.h"
#include "export/playlist_location.h"
#include "extras/entry_fields.h"

namespace vantory::extras {

// Whether the extras write paths at or below the output's folder relative to it (the
// component's configuration, see extras/extras_entry.cpp); true unless set otherwise.
bool writes_relative_paths();
void set_writes_relative_paths(bool relative);

// Shows `text` as a warning from the component through the host's message service; nothing
// when the host has none.
void show_warning(const char* text);

class extras_format : public described_format {
public:
    // Answers the format's `output_destination` view, through which the run says where the
    // file goes.
    service_base* query(const class_id& wanted) override {
        if (!same_class(wanted, output_destination::id)) return nullptr;
        destination_.add_ref();
        return &destination_;
    }

protected:
    explicit extras_format(const format_description& description) : described_format(description) {
        locations_.relative = writes_relative_paths();
    }
    ~extras_format() = default;

    // Counts one more entry and answers its number, from 1.
    int64_t number_next_entry() { return ++entries_; }
    // The count of entries numbered so far.
    int64_t entries() const { return entries_; }

    // Where the file goes and how locations are written.
    const location_options& locations() const { return locations_; }
    // Appends the entry's location as `form`, from where the file is written.
    void append_entry_location(const entry_fields& fields, location_form form, string_buffer& out) const {
        const field_text location = fields.location_bytes();
        append_location(location.text, location.length, form, locations_, out);
    }

    // Appends the entry's location as a table shows it: its absolute path, or a `file:` URL
    // where the path would not name the file exactly as text (a control byte, a byte that is
    // no UTF-8), or the URL.
    static void append_shown_location(const entry_fields& fields, string_buffer& out) {
        static const location_options absolute = [] {
            location_options options;
            options.relative = false;
            return options;
        }();
        const field_text location = fields.location_bytes();
        append_location(location.text, location.length, location_form::playlist_line, absolute, out);
    }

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
    // The view shares the format's reference count: it lives inside the format.
    class destination_view final : public output_destination {
    public:
        explicit destination_view(extras_format& owner) : owner_(owner) {}
        int32_t release() override { return owner_.release(); }
        int32_t add_ref() override { return owner_.add_ref(); }
        service_base* query(const class_id& wanted) override { return owner_.query(wanted); }
        void set_destination(const char* path) override { owner_.locations_.set_output_path(path); }

    private:
        extras_format& owner_;
    };

    int64_t entries_ = 0;
    location_options locations_;
    destination_view destination_{*this};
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
output_format* create_tsv_format() noexcept;

}  // namespace vantory::extras
