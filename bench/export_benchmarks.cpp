/*
 * Times the export run against a baseline that writes the same bytes ready-made, then turns the
 * times into goals. Both kinds of benchmark share the one playlist kept by `playlist_of`, and the
 * baseline checks its pieces against what the last run left in the output file. Registration and
 * printing build the names with `name_of`, which is how a goal finds its time in the report. The
 * memory goals need no report: they run one more export per size with a probe.
 */
#include "bench/export_benchmarks.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_playlist.h"
#include "export/line_text.h"
#include "export/run_export.h"
#include "formats/built_in_formats.h"

namespace vantory::bench {

namespace {

// The position is the `kind` that make_format switches on, so the two must stay in step.
const char* const format_names[] = {"copy", "text", "html"};
// The goals look up 10000 and 1000000 by name, so these two sizes must stay.
const std::size_t entry_counts[] = {1000, 10000, 100000, 1000000};

output_format* make_format(int kind, lines_probe* probe) {
    switch (kind) {
        case 0: return per_request_object<copy_format>::create(probe);
        case 1: return create_text_output_format();
        default: return create_html_output_format();
    }
}

// One playlist at a time (the component sees one host), kept while benchmarks of its size run.
bench_playlist& playlist_of(std::size_t entries) {
    static std::unique_ptr<bench_playlist> current;
    static std::size_t current_entries = 0;
    if (!current || current_entries != entries) {
        // The old playlist must go before the new one is made: its destructor clears the current
        // host, which would otherwise undo what the new constructor has just set.
        current.reset();
        current = std::make_unique<bench_playlist>(entries);
        current_entries = entries;
    }
    return *current;
}

// What the run writes, one piece per write: header, each rewritten line, footer.
std::vector<std::string> output_pieces(int kind, const std::vector<std::string>& texts) {
    std::vector<std::string> pieces;
    output_format* format = make_format(kind, nullptr);
    growable_string buffer;
    int32_t widest = 0;
    std::vector<int32_t> widths;
    for (const std::string& text : texts) {
        // All widths are needed before the first line is formatted, because format_line takes the
        // widest as well.
        widths.push_back(visible_width(text.c_str()));
        if (widths.back() > widest) widest = widths.back();
    }
    if (format->get_header(buffer)) pieces.emplace_back(buffer.get_text(), std::size_t(buffer.get_length()));
    for (std::size_t index = 0; index < texts.size(); ++index) {
        // A fresh copy per entry, because format_line rewrites the line it is given.
        growable_string line(texts[index].c_str());
        format->format_line(line, widths[index], widest);
        pieces.emplace_back(line.get_text(), std::size_t(line.get_length()));
    }
    if (format->get_footer(buffer)) pieces.emplace_back(buffer.get_text(), std::size_t(buffer.get_length()));
    format->release();
    return pieces;
}

// Walks `written` piece by piece without joining the pieces. A match leaves `at` within `written`,
// so compare never starts past its end. The last test catches surplus bytes: "ab" and "c" against
// "abcd" stop at 3 of 4.
bool expected_differs(const std::vector<std::string>& pieces, const std::string& written) {
    std::size_t at = 0;
    for (const std::string& piece : pieces) {
        if (written.compare(at, piece.size(), piece) != 0) return true;
        at += piece.size();
    }
    return at != written.size();
}

void run_benchmark(benchmark::State& state, int kind, std::size_t entries) {
    bench_playlist& playlist = playlist_of(entries);
    playlist.use_format([kind] { return make_format(kind, nullptr); });
    output_line_list lines;
    for (auto _ : state) run_export(0, lines);
    state.SetItemsProcessed(state.iterations() * int64_t(entries));
    // The file holds the last export only; the product counts each iteration as writing that many
    // bytes.
    state.SetBytesProcessed(state.iterations() * int64_t(playlist.written().size()));
}

void baseline_benchmark(benchmark::State& state, int kind, std::size_t entries) {
    bench_playlist& playlist = playlist_of(entries);
    playlist.use_format([kind] { return make_format(kind, nullptr); });
    const std::vector<std::string> pieces = output_pieces(kind, playlist.texts());
    // The baseline must write what the run writes, or the comparison means nothing. The run's
    // benchmark of the same format and size has just written it, unless it was left out.
    if (expected_differs(pieces, playlist.written())) {
        output_line_list lines;
        run_export(0, lines);
    }
    if (expected_differs(pieces, playlist.written())) {
        state.SkipWithError("the baseline's bytes differ from the run's");
        return;
    }
    // The pieces were made above, so only opening, writing and releasing the file are timed.
    for (auto _ : state) {
        file_object* file = playlist.open_output();
        for (const std::string& piece : pieces) file->write(piece.data(), int32_t(piece.size()));
        file->release();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(entries));
    state.SetBytesProcessed(state.iterations() * int64_t(playlist.written().size()));
}

std::string name_of(const char* what, int kind, std::size_t entries) {
    return std::string(what) + "/" + format_names[kind] + "/" + std::to_string(entries);
}

}  // namespace

void register_export_benchmarks() {
    for (std::size_t entries : entry_counts) {
        for (int kind = 0; kind < 3; ++kind) {
            // Size is the outer loop so that a playlist is built once for its three formats, and
            // each run is registered just before the baseline that compares itself with its
            // output.
            benchmark::RegisterBenchmark(name_of("run", kind, entries).c_str(), run_benchmark, kind, entries)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(name_of("baseline", kind, entries).c_str(), baseline_benchmark, kind, entries)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

void print_export_goals(const goal_report& report) {
    std::printf("\nExport run against the baseline at 10^6 entries:\n");
    for (int kind = 0; kind < 3; ++kind) {
        const double run = report.seconds(name_of("run", kind, 1000000));
        const double baseline = report.seconds(name_of("baseline", kind, 1000000));
        // -1 stands for a ratio that cannot be formed because a time is missing, as when a filter
        // left the benchmark out.
        print_goal(std::string("run / baseline, ") + format_names[kind], run > 0 && baseline > 0 ? run / baseline : -1, 3.0);
    }
    std::printf("Time per entry at 10^6 against 10^4:\n");
    for (int kind = 0; kind < 3; ++kind) {
        const double large = report.seconds(name_of("run", kind, 1000000));
        const double small = report.seconds(name_of("run", kind, 10000));
        // Each time is divided by its entries first: 2 s at 10^6 and 0.016 s at 10^4 give 2 µs
        // over 1.6 µs, or 1.25.
        print_goal(std::string("per entry 10^6 / 10^4, ") + format_names[kind],
                   large > 0 && small > 0 ? (large / 1e6) / (small / 1e4) : -1, 1.3);
    }
    std::printf("Lines at their fullest (held_bytes, and the heap the run holds then), limit 2 x text + 48 B/entry:\n");
    for (std::size_t entries : entry_counts) {
        bench_playlist& playlist = playlist_of(entries);
        lines_probe probe;
        output_line_list lines;
        // Must be the same list that run_export fills, and set before the run, as get_header
        // measures nothing without it.
        probe.lines = &lines;
        playlist.use_format([&probe] { return make_format(0, &probe); });
        run_export(0, lines);
        // With 1000 entries and 25000 bytes of text, the limit is 50000 + 48000 = 98000 bytes.
        const double limit = 2.0 * double(probe.text_bytes) + 48.0 * double(probe.entries);
        std::printf("  %8zu entries: text %10zu B, held %10zu B (%5.1f B/entry over the text), heap %10zu B\n",
                    probe.entries, probe.text_bytes, probe.held_bytes,
                    (double(probe.held_bytes) - double(probe.text_bytes)) / double(probe.entries), probe.heap_bytes);
        print_goal("  held / limit", double(probe.held_bytes) / limit, 1.0);
        print_goal("  heap / limit", double(probe.heap_bytes) / limit, 1.0);
    }
}

}  // namespace vantory::bench
