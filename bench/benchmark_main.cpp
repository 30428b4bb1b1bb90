// The benchmarks' entry: the export run and format_line, then the goals' ratios.
#include <cstdio>

#include <benchmark/benchmark.h>

#include "bench/export_benchmarks.h"
#include "bench/format_line_benchmarks.h"
#include "bench/goal_report.h"
#include "bench/player_benchmarks.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken the library's own flags out of argv, so an argument still left there is
    // unknown and ends the program before a benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    vantory::bench::register_export_benchmarks();
    vantory::bench::register_format_line_benchmarks();
    vantory::bench::goal_report report;
    // Running fills the report, so the goals can only be printed after this.
    benchmark::RunSpecifiedBenchmarks(&report);
    std::printf("\nGoals\n");
    vantory::bench::print_export_goals(report);
    vantory::bench::print_format_line_goals(report);
    vantory::bench::print_player_goals(report);
    benchmark::Shutdown();
    return 0;
}
