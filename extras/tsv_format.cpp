// TSV: the display format's columns (each `$tab()` ends one), a tab between cells, one line per
// entry ending in LF, no header and no padding, for `cut`, `sort` and spreadsheets. A tab or a
// line break inside a value is written as a space (a cell is plain text: extras/display_columns.h);
// without a configured display format, the playlist's own is used, split at its tabs.
#include "extras/display_columns.h"
#include "extras/extras_format.h"

namespace vantory::extras {

namespace {

class tsv_format : public extras_format {
public:
    tsv_format()
        : extras_format({"TSV", "Outputs your playlist's columns as tab-separated values", "TSV File|*.tsv;*.tab",
                         nullptr, nullptr, nullptr}) {
        by_columns_ = configured_display_format() && columns_.read(configured_display_format());
    }

    // The configured display format's columns, else the playlist's display format as it is.
    bool get_default_format(string_buffer& out) override {
        if (!by_columns_) return false;
        out.replace(columns_.spec());
        return true;
    }

    void format_line(string_buffer& line, int32_t, int32_t) override {
        line_cells cells;
        if (!cells.split(line, by_columns_ ? '\x1f' : '\t')) return;
        growable_string out;
        for (int32_t cell = 0; cell < cells.count(); ++cell) {
            if (cell > 0) out.append("\t");
            out.append(cells[cell].text, cells[cell].length);
        }
        out.append("\n");
        line.set(out.get_text(), out.get_length());
    }

protected:
    ~tsv_format() = default;

private:
    display_columns columns_;
    bool by_columns_ = false;
};

}  // namespace

output_format* create_tsv_format() noexcept { return per_request_object<tsv_format>::create(); }

}  // namespace vantory::extras
