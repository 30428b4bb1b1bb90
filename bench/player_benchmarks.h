#pragma once
// The player's side of an export (see player_benchmarks.cpp); the benchmarks register
// themselves.
#include "bench/goal_report.h"

namespace vantory::bench {

// Prints the nested playlists' goal: reading four times as many takes about four times as long.
void print_player_goals(const goal_report& report);

}  // namespace vantory::bench
