#pragma once
// An output format told as data: its name, description, file types, title-format spec, header
// and footer are fixed texts given to the base class, so a format is that data and its
// `format_line` (and a `get_header` or `get_footer` of its own where one is made from the
// entries or the playlist).
#include "vantory/export/output_format.h"

namespace vantory {

// The fixed texts of a format. Each pointer is null or a text that outlives the format (a
// literal): a null optional text makes its operation answer false.
struct format_description {
    const char* name;          // the menu command is "Playlist/Output/" + name
    const char* description;   // optional: shown for the menu command
    const char* file_types;    // the save dialog's filter: label|patterns pairs
    const char* title_format;  // optional: null formats the entries with the playlist's format
    const char* header;        // optional: written before the first line
    const char* footer;        // optional: written after the last line
};

// Answers every operation of `output_format` but `format_line` from its description, and no
// other view from `query`.
class described_format : public output_format {
public:
    service_base* query(const class_id&) override { return nullptr; }
    void get_name(string_buffer& out) override { out.replace(description_.name); }
    bool get_description(string_buffer& out) override { return answer(description_.description, out); }
    void get_file_types(string_buffer& out) override { out.replace(description_.file_types); }
    bool get_default_format(string_buffer& out) override { return answer(description_.title_format, out); }
    bool get_header(string_buffer& out) override { return answer(description_.header, out); }
    bool get_footer(string_buffer& out) override { return answer(description_.footer, out); }

protected:
    explicit described_format(const format_description& description) : description_(description) {}
    ~described_format() = default;

private:
    // Answers false for a null `text`, else true with `text` in `out`.
    static bool answer(const char* text, string_buffer& out) {
        if (!text) return false;
        out.replace(text);
        return true;
    }

    format_description description_;
};

}  // namespace vantory
