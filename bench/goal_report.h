#pragma once
// Collects the time of every benchmark run while the console shows them, so that the goals'
// ratios can be printed at the end. With repetitions, each benchmark's median is used.
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace vantory::bench {

class goal_report final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Seconds per iteration of the benchmark `name`, or a negative value when it did not run.
    double seconds(const std::string& name) const;

private:
    std::map<std::string, double> seconds_;
};

// Prints one goal line: what is compared, the ratio and whether it is within `goal`.
void print_goal(const std::string& what, double ratio, double goal);

}  // namespace vantory::bench
