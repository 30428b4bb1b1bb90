#include "export/run_export.h"

#include <cstdarg>

#include "export/find_output_format.h"
#include "export/line_text.h"
#include "export/output_format.h"
#include "host/host_access.h"
#include "utf8api/utf8api.h"

namespace vantory {

namespace {

void format_message(string_buffer& out, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    uPrintfV(&out, format, arguments);
    va_end(arguments);
}

// The path is always an argument of the message, never its format text.
void report_write_error(const char* path) {
    growable_string message;
    format_message(message, write_error_format, path);
    show_error(message.get_text());
}

// Memory ran short since the count of failures was `before`: a text the run drove may be cut
// short, and writing it would pass a wrong file as done.
bool short_of_memory_since(uint32_t before) { return allocation_failures() != before; }

// Writes the text of `text` and answers whether the file took all of it.
bool write_text(file_object& file, const string_buffer& text) {
    return file.write(text.get_text(), text.get_length());
}

// Formats and measures every entry into `lines`; answers the widest width, or -1 when memory
// ran out or the host could not format an entry below its count (the lines are then
// incomplete and nothing may be written).
int32_t collect_lines(playlist_service& playlist, int32_t count, const char* spec,
                      output_line_list& lines) {
    int32_t widest = 0;
    growable_string line;
    lines.reserve(count > 0 ? std::size_t(count) : 0);  // a hint: appending grows it anyway
    for (int32_t index = 0; index < count; ++index) {
        line.clear();
        const uint32_t before = allocation_failures();
        if (!playlist.format_entry(index, line, spec, 0) || short_of_memory_since(before)) return -1;
        const int32_t width = visible_width(line.get_text());
        if (width > widest) widest = width;
        if (!lines.append(line.get_text(), line.get_length(), width)) return -1;
    }
    return widest;
}

// Writes header, lines and footer in that order; answers false at the first failed write, or
// when memory ran short in the format, after which nothing more is written.
bool write_export(output_format& format, file_object& file, const output_line_list& lines,
                  int32_t widest) {
    growable_string header;
    uint32_t before = allocation_failures();
    const bool has_header = format.get_header(header);
    if (short_of_memory_since(before) || (has_header && !write_text(file, header))) return false;
    // Each line is formatted in one buffer kept for the whole run: formatting it in its record
    // would grow every record to the formatted size. Short of memory, the record is used.
    growable_string formatted;
    for (output_line* line : lines) {
        formatted.clear();
        string_buffer& text = formatted.append_bytes(line->text.get_text(), line->text.get_length())
                                  ? static_cast<string_buffer&>(formatted)
                                  : line->text;
        before = allocation_failures();
        format.format_line(text, line->width, widest);
        if (short_of_memory_since(before) || !write_text(file, text)) return false;
    }
    before = allocation_failures();
    const bool has_footer = format.get_footer(header);
    return !short_of_memory_since(before) && (!has_footer || write_text(file, header));
}

}  // namespace

void run_export(int32_t n, output_line_list& lines) {
    try {
        service_holder<output_format> format(find_output_format(n));
        if (!format) return;

        growable_string types;
        growable_string path;
        const uint32_t before_open = allocation_failures();
        format->get_file_types(types);
        const bool answered = uGetOpenFileName(nullptr, types.get_text(), 0, nullptr, save_dialog_title,
                                               nullptr, &path, 1) != 0;
        if (!answered && !short_of_memory_since(before_open)) return;  // a cancel

        // Short of memory, the dialog may have lost the answer, or the file may have been
        // opened under a cut name: that file is abandoned and the run ends as for a failed open.
        service_holder<file_object> file(answered ? open_for_writing(path.get_text()) : nullptr);
        if (file && short_of_memory_since(before_open)) {
            file->dispose();
            file.reset();
        }
        if (!file) {
            report_write_error(path.get_text());
            return;
        }

        playlist_service* playlist = get_playlist_service();
        const int32_t count = playlist ? playlist->get_count() : 0;
        const uint32_t before = allocation_failures();
        const char* spec = format->get_default_format(types) ? types.get_text() : nullptr;
        const int32_t widest = short_of_memory_since(before) ? -1
                               : playlist                    ? collect_lines(*playlist, count, spec, lines)
                                                             : 0;
        // A write that fails ends the writing and is reported: a cut file never passes as done,
        // and the file system abandons it, so that an earlier file of that name stays.
        const bool written = widest >= 0 && write_export(*format, *file, lines, widest);
        lines.clear();
        if (!written) {
            file->dispose();
            report_write_error(path.get_text());
        }
    } catch (...) {
        // Nothing above throws by design; this keeps any surprise from crossing the boundary.
        lines.clear();
    }
}

}  // namespace vantory
