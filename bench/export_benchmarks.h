#pragma once
// The export run over scripted playlists of 10^3 to 10^6 entries into an in-memory file, each
// beside a baseline that writes the same bytes, piece for piece, into the same kind of file.
#include <cstddef>

#include "bench/goal_report.h"

namespace vantory::bench {

// Registers "run/<format>/<entries>" and "baseline/<format>/<entries>" for the copy, text
// and HTML formats.
void register_export_benchmarks();
// Prints the run-versus-baseline and per-entry goals from `report`, then measures and prints
// the lines' memory at their fullest.
void print_export_goals(const goal_report& report);

}  // namespace vantory::bench
