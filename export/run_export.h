#pragma once
// The export run: one synchronous call that writes the active playlist with the n-th format.
#include <cstdint>

#include "export/output_line.h"

namespace vantory {

// Runs the export with the n-th output format: asks for a file name, opens it, formats and
// measures every playlist entry into `lines`, then writes header, rewritten lines and footer.
// `lines` is empty before and after. A file that cannot be opened or written, or a run that
// runs short of memory or gets no text for an entry, is reported once with "Error writing to
// file: "<path>"", and an open file is then disposed of. Never throws.
void run_export(int32_t n, output_line_list& lines);

// The dialog title and the message text of the run (the path is its one argument). A host
// that learns of a failed write only when it closes the file says the same.
inline constexpr char save_dialog_title[] = "Output Playlist As";
inline constexpr char write_error_format[] = "Error writing to file: \"%s\"";

}  // namespace vantory
