#pragma once
// The built-in output formats, one file each: what the component registers (in the order
// host/component/component_entry.cpp gives) and what tests and benchmarks make directly.
#include "export/output_format.h"

namespace vantory {

// "Plain Text" (formats/text_output_format.cpp): one line per entry, colour codes removed, the
// text after the last tab right-aligned to the widest entry, each line ended by CR LF.
// Answers a new object (count 1), or null when memory cannot be had.
output_format* create_text_output_format() noexcept;

// "HTML" (formats/html_output_format.cpp): an XHTML 1.0 Strict page with the playlist's
// statistics in its header and one escaped line per entry, linking the stylesheet "ambrel.css".
// Answers a new object (count 1), or null when memory cannot be had.
output_format* create_html_output_format() noexcept;

}  // namespace vantory
