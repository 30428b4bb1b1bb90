/*
 * Keeps a time in seconds by benchmark name while passing the runs on to the console, and prints
 * ratios of such times against a goal.
 */
#include "bench/goal_report.h"

#include <cstdio>

namespace vantory::bench {

void goal_report::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // With --benchmark_repetitions the median stands for the benchmark.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred) continue;
        // A run of 5 ms is stored as 5 / 1000 = 0.005. The key leaves out the Arg values, so runs
        // that differ just in those share one entry, and the last one reported stays.
        seconds_[run.run_name.function_name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

double goal_report::seconds(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? -1.0 : found->second;
}

void print_goal(const std::string& what, double ratio, double goal) {
    if (ratio < 0) {
        std::printf("  %-58s   (not run)\n", what.c_str());
        return;
    }
    std::printf("  %-58s %7.2fx  goal <= %.1fx  %s\n", what.c_str(), ratio, goal, ratio <= goal ? "ok" : "MISSED");
}

}  // namespace vantory::bench
