#pragma once
// format_line of both formats on lines of 100 B, 10 KB and 1 MB: plain text, text with many
// tabs, text with many "&".
#include "bench/goal_report.h"

namespace vantory::bench {

// Registers "format_line/<format>/<kind>/<bytes>".
void register_format_line_benchmarks();
// Prints how the time per byte grows from 10 KB to 1 MB for every format and kind of line.
void print_format_line_goals(const goal_report& report);

}  // namespace vantory::bench
