/*
 * Times format_line for two output formats on three kinds of line at three sizes, next to a plain
 * copy of the input, then judges how the time per byte grows. Registering and printing share no
 * data: they meet through the names that name_of and copy_name_of build, which are also the keys
 * of the goal report. Registration has to come before the benchmarks run, and the goals after they
 * have been reported.
 */
#include "bench/format_line_benchmarks.h"

#include <cstdio>
#include <string>

#include "export/line_text.h"
#include "formats/built_in_formats.h"

namespace vantory::bench {

namespace {

// Indexed by format_kind. The order must match the choice in format_line_benchmark, where 0
// creates the text format and anything else the html one.
const char* const format_names[] = {"text", "html"};
const char* const kind_names[] = {"plain", "tabs", "amps"};
const char* const kind_patterns[] = {"The quick brown fox jumps over the lazy dog. ", "ab\t", "R&B&"};
// print_format_line_goals looks up the 10 KB and 1 MB sizes by name; without them here its goals
// read "not run".
const std::size_t line_sizes[] = {100, 10 * 1024, 1024 * 1024};

std::string line_of(int kind, std::size_t bytes) {
    std::string line;
    while (line.size() < bytes) line += kind_patterns[kind];
    // Cuts the last repetition to the exact size: "ab\t" is 3 bytes, so 34 copies make 102 bytes,
    // cut to 100.
    line.resize(bytes);
    return line;
}

void format_line_benchmark(benchmark::State& state, int format_kind, int line_kind, std::size_t bytes) {
    output_format* format = format_kind == 0
                                ? create_text_output_format()
                                : create_html_output_format();
    const std::string input = line_of(line_kind, bytes);
    const int32_t width = visible_width(input.c_str());
    growable_string line;
    for (auto _ : state) {
        // Sets the text afresh, so that each iteration formats the same input whatever the
        // previous call left in the line.
        line.set(input.data(), int32_t(input.size()));
        format->format_line(line, width, width + 8);
        benchmark::DoNotOptimize(line.get_text());
    }
    format->release();
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

// The copy of the input that every iteration above makes before format_line: the part of the
// time that is the memory's, not the format's.
void line_copy_benchmark(benchmark::State& state, std::size_t bytes) {
    const std::string input = line_of(1, bytes);
    growable_string line;
    for (auto _ : state) {
        line.set(input.data(), int32_t(input.size()));
        benchmark::DoNotOptimize(line.get_text());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

std::string copy_name_of(std::size_t bytes) { return "line_copy/" + std::to_string(bytes); }

std::string name_of(int format_kind, int line_kind, std::size_t bytes) {
    return std::string("format_line/") + format_names[format_kind] + "/" + kind_names[line_kind] + "/" +
           std::to_string(bytes);
}

}  // namespace

void register_format_line_benchmarks() {
    for (std::size_t bytes : line_sizes) {
        benchmark::RegisterBenchmark(copy_name_of(bytes).c_str(), line_copy_benchmark, bytes)->Unit(benchmark::kMicrosecond);
    }
    for (int format_kind = 0; format_kind < 2; ++format_kind) {
        for (int line_kind = 0; line_kind < 3; ++line_kind) {
            for (std::size_t bytes : line_sizes) {
                benchmark::RegisterBenchmark(name_of(format_kind, line_kind, bytes).c_str(), format_line_benchmark,
                                             format_kind, line_kind, bytes)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

void print_format_line_goals(const goal_report& report) {
    std::printf("format_line time per byte at 1 MB against 10 KB:\n");
    const double copy_large = report.seconds(copy_name_of(1024 * 1024));
    const double copy_small = report.seconds(copy_name_of(10 * 1024));
    if (copy_large > 0 && copy_small > 0) {
        // Both times are divided by their size in KB: 2048 us at 1 MB and 10 us at 10 KB give 2.0
        // / 1.0, printed as 2.00x.
        std::printf("  (the input copy alone, for reference: %.2fx)\n", (copy_large / 1024.0) / (copy_small / 10.0));
    }
    for (int format_kind = 0; format_kind < 2; ++format_kind) {
        for (int line_kind = 0; line_kind < 3; ++line_kind) {
            const double large = report.seconds(name_of(format_kind, line_kind, 1024 * 1024));
            const double small = report.seconds(name_of(format_kind, line_kind, 10 * 1024));
            // The -1 makes print_goal write "not run", for example when a filter left out one of
            // the two sizes.
            print_goal(std::string("per byte 1 MB / 10 KB, ") + format_names[format_kind] + ", " + kind_names[line_kind],
                       large > 0 && small > 0 ? (large / 1024.0) / (small / 10.0) : -1, 1.5);
        }
    }
}

}  // namespace vantory::bench
