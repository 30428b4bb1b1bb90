#include "export/run_export.h"

#include <cstdarg>

#include "export/find_output_format.h"
#include "export/output_buffer.h"
#include "export/output_destination.h"
#include "export/line_text.h"
#include "export/output_format.h"
#include "host/interfaces/host_access.h"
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

// Formats and measures every entry into `lines`, each straight into the line's own storage;
// answers the widest width, or -1 when memory ran out or the host could not format an entry
// below its count (the lines are then incomplete and nothing may be written).
int32_t collect_lines(playlist_service& playlist, int32_t count, const char* spec,
                      output_line_list& lines) {
    int32_t widest = 0;
    lines.reserve(count > 0 ? std::size_t(count) : 0);  // a hint: keeping lines grows it anyway
    for (int32_t index = 0; index < count; ++index) {
        string_buffer& line = lines.start_line();
        const uint32_t before = allocation_failures();
        if (!playlist.format_entry(index, line, spec, 0) || short_of_memory_since(before)) return -1;
        if (!lines.keep_line()) return -1;
        if (lines.back().width > widest) widest = lines.back().width;
    }
    return widest;
}

// Gathers header, lines and footer in that order in `out`, which writes them a chunk at a time;
// answers false at the first failed write, or when memory ran short in the format, after which
// nothing more is written.
bool write_export(output_format& format, output_buffer& out, const output_line_list& lines, int32_t widest) {
    growable_string header;
    uint32_t before = allocation_failures();
    const bool has_header = format.get_header(header);
    if (short_of_memory_since(before) ||
        (has_header && (!out.start_piece(header.get_text(), header.get_length()) || !out.end_piece()))) {
        return false;
    }
    // Each line is rewritten where it is to be written: the format sees it alone in the buffer.
    for (const output_line& line : lines) {
        before = allocation_failures();
        if (!out.start_piece(line.text, int32_t(line.length))) return false;
        format.format_line(out, line.width, widest);
        if (short_of_memory_since(before) || !out.end_piece()) return false;
    }
    before = allocation_failures();
    const bool has_footer = format.get_footer(header);
    if (short_of_memory_since(before) ||
        (has_footer && (!out.start_piece(header.get_text(), header.get_length()) || !out.end_piece()))) {
        return false;
    }
    return out.flush();
}

}  // namespace

void run_export(int32_t n, output_line_list& lines) {
    // Outside the try: a surprise after the file is open must abandon it, not let it be put
    // in place cut short.
    growable_string path;
    service_holder<file_object> file;
    try {
        service_holder<output_format> format(find_output_format(n));
        if (!format) return;

        growable_string types;
        const uint32_t before_open = allocation_failures();
        format->get_file_types(types);
        const bool answered = uGetOpenFileName(nullptr, types.get_text(), 0, nullptr, save_dialog_title,
                                               nullptr, &path, 1) != 0;
        if (!answered && !short_of_memory_since(before_open)) return;  // a cancel

        // Short of memory, the dialog may have lost the answer, or the file may have been
        // opened under a cut name: that file is abandoned and the run ends as for a failed open.
        growable_string opened_as;
        file.reset(answered ? open_for_writing(path.get_text(), &opened_as) : nullptr);
        if (file && short_of_memory_since(before_open)) {
            file->dispose();
            file.reset();
        }
        if (!file) {
            report_write_error(path.get_text());
            return;
        }

        // A format that writes locations learns where the file is, to write them from there.
        service_holder<output_destination> destination(
            static_cast<output_destination*>(format->query(output_destination::id)));
        if (destination) destination->set_destination(opened_as.get_text());

        playlist_service* playlist = get_playlist_service();
        const int32_t count = playlist ? playlist->get_count() : 0;
        const uint32_t before = allocation_failures();
        const char* spec = format->get_default_format(types) ? types.get_text() : nullptr;
        const int32_t widest = short_of_memory_since(before) ? -1
                               : playlist                    ? collect_lines(*playlist, count, spec, lines)
                                                             : 0;
        // A write that fails ends the writing and is reported: a cut file never passes as done,
        // and the file system abandons it, so that an earlier file of that name stays.
        output_buffer out(*file);
        const bool written = widest >= 0 && write_export(*format, out, lines, widest);
        lines.clear();
        if (!written) {
            file->dispose();
            report_write_error(path.get_text());
        }
    } catch (...) {
        // Nothing above throws by design; this keeps any surprise from crossing the boundary,
        // and from passing a file cut short as done.
        lines.clear();
        try {
            if (file) {
                file->dispose();
                report_write_error(path.get_text());
            }
        } catch (...) {
        }
    }
}

}  // namespace vantory
