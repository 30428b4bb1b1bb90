// The player's side of `vantory export`: reading an M3U8 playlist into entries, reading one that
// names thousands of others, and formatting every entry with the display format. Each
// benchmark registers itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "player/formatting/playlist_sort.h"
#include "bench/player_benchmarks.h"
#include "player/inputs/load_inputs.h"
#include "player/title_format/title_format.h"
#include "player/formatting/title_formatting.h"

namespace vantory::bench {

namespace {

namespace fs = std::filesystem;

// An M3U8 playlist of `entries` entries with #EXTINF lines, as the export benchmark script makes
// them, written once per size to the temporary folder and removed at exit.
class playlist_file {
public:
    // The text depends on nothing but the entry's index, so runs on different days read the same
    // playlist. The size is part of the file name, which lets both sizes exist side by side.
    explicit playlist_file(std::size_t entries) {
        path_ = (fs::temp_directory_path() / ("vantory-player-bench-" + std::to_string(entries) + ".m3u8")).string();
        std::string text = "#EXTM3U\n";
        for (std::size_t i = 0; i < entries; ++i) {
            // Lengths stay within 60 to 599 seconds: entry 20 gets 60 + 740 % 540 = 260. The
            // artists repeat after 997 entries, so a sort by artist meets many equal keys.
            text += "#EXTINF:" + std::to_string(60 + (i * 37) % 540) + ",Artist " + std::to_string(i % 997) +
                    " - Title number " + std::to_string(i) + " & more <live>\n";
            text += "music/" + std::to_string(i % 100) + "/track " + std::to_string(i) + ".flac\n";
        }
        if (std::FILE* file = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }
    // The error_code overload reports a failed removal instead of throwing, which a destructor
    // must not do.
    ~playlist_file() {
        std::error_code error;
        fs::remove(path_, error);
    }
    // A copy would delete the file when it is destroyed, while the original still names it.
    playlist_file(const playlist_file&) = delete;
    playlist_file& operator=(const playlist_file&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The first call writes both files, whichever size it asks for; being static, they last until
// exit. Any size other than 10000 gets the larger playlist.
const playlist_file& playlist_of(std::size_t entries) {
    static playlist_file ten_thousand(10000);
    static playlist_file hundred_thousand(100000);
    return entries == 10000 ? ten_thousand : hundred_thousand;
}

player::compact_playlist load(std::size_t entries) {
    player::compact_playlist playlist;
    player::diagnostics report;
    player::load_options options;
    options.no_tags = true;
    player::load_inputs({playlist_of(entries).path()}, options, playlist, report);
    return playlist;
}

void load_inputs_benchmark(benchmark::State& state) {
    const auto entries = std::size_t(state.range(0));
    // Writes the files before the timed loop. Otherwise the first load inside it would create them
    // and its time would include that.
    playlist_of(entries);
    for (auto _ : state) {
        player::compact_playlist playlist = load(entries);
        benchmark::DoNotOptimize(playlist.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// One playlist that names `playlists` playlists of ten entries each, in a folder of the
// temporary folder removed at exit.
class nested_playlists {
public:
    // Writes one small file per inner playlist: 5000 playlists make 5000 files with 50000 entries
    // in total, plus the outer one.
    explicit nested_playlists(std::size_t playlists) {
        folder_ = fs::temp_directory_path() / ("vantory-player-bench-nested-" + std::to_string(playlists));
        fs::create_directories(folder_);
        std::string outer;
        for (std::size_t list = 0; list < playlists; ++list) {
            const std::string name = "inner" + std::to_string(list) + ".m3u8";
            // A bare file name is enough, as the inner playlists lie in the same folder as the
            // outer one.
            outer += name + "\n";
            std::string inner;
            for (int entry = 0; entry < 10; ++entry) {
                inner += "music/" + std::to_string(list) + "/track " + std::to_string(entry) + ".flac\n";
            }
            write(folder_ / name, inner);
        }
        write(folder_ / "outer.m3u8", outer);
    }
    ~nested_playlists() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    nested_playlists(const nested_playlists&) = delete;
    nested_playlists& operator=(const nested_playlists&) = delete;

    std::string outer() const { return (folder_ / "outer.m3u8").string(); }

private:
    static void write(const fs::path& path, const std::string& text) {
        if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }
    fs::path folder_;
};

void nested_playlists_benchmark(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the number
    // of iterations; the files are written once. Both sets are made on the first call, before
    // timing starts, even if just one size is run.
    static nested_playlists few(5000);
    static nested_playlists many(20000);
    const nested_playlists& lists = state.range(0) == 5000 ? few : many;
    player::load_options options;
    options.no_tags = true;
    for (auto _ : state) {
        // A fresh playlist and report in each iteration keep entries from piling up over the
        // loads.
        player::compact_playlist playlist;
        player::diagnostics report;
        player::load_inputs({lists.outer()}, options, playlist, report);
        benchmark::DoNotOptimize(playlist.size());
    }
    // Counts entries, not playlists: with ten in each, 5000 playlists are 50000 items per
    // iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0) * 10);
}

void display_format_benchmark(benchmark::State& state) {
    // Loading the playlist and compiling the script happen before the loop, so the time is that of
    // evaluating entries.
    const player::compact_playlist playlist = load(std::size_t(state.range(0)));
    const player::title_format_script script = player::compile_title_format(player::default_display_format);
    // Declared outside the loops so that the strings can keep their capacity from one entry to the
    // next.
    std::string out;
    std::string resolved;
    for (auto _ : state) {
        for (std::size_t index = 0; index < playlist.size(); ++index) {
            // Track positions passed to the script count from 1: the first of 10000 entries gets 1
            // and 10000.
            script.evaluate({playlist.view(index, resolved), int32_t(index + 1), int32_t(playlist.size())}, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

// Sorting by artist, then title: the keys made, folded and compared. With accents, every
// artist starts with an accented letter, so that every key is folded through utf8proc.
void sort_benchmark(benchmark::State& state, bool accented) {
    const player::compact_playlist loaded = load(std::size_t(state.range(0)));
    std::vector<player::playlist_entry> entries;
    for (std::size_t index = 0; index < loaded.size(); ++index) {
        player::playlist_entry entry = loaded.entry(index);
        if (accented) {
            const std::optional<std::string_view> artist = entry.fields.find("artist");
            // The two bytes are the UTF-8 form of the letter: "Artist 5" becomes "ÉArtist 5", and
            // an entry without an artist gets the letter alone.
            entry.fields.set("artist", "\xC3\x89" + std::string(artist ? *artist : ""));  // É
        }
        entries.push_back(std::move(entry));
    }
    // The order of the keys matters. With 997 artists among 100000 entries, about 100 share each
    // artist and are ordered by title.
    const std::vector<player::title_format_script> keys = {player::compile_title_format("%artist%"),
                                                           player::compile_title_format("%title%")};
    for (auto _ : state) {
        // The sort changes the playlist in place, so each iteration needs an unsorted one. It is
        // rebuilt from the entries with the clock stopped; timed, the appends would count as
        // sorting.
        state.PauseTiming();
        player::compact_playlist sorted;
        for (const player::playlist_entry& entry : entries) sorted.append(entry);
        state.ResumeTiming();
        player::sort_playlist(sorted, keys, false);
        benchmark::DoNotOptimize(sorted.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

}  // namespace

// Needs the report of a finished run. Times of 2.4 s and 0.5 s give 4.8, within the goal of 5.0,
// which leaves some room above the linear 4; if either is absent, the line says "not run".
void print_player_goals(const goal_report& report) {
    std::printf("Nested playlists, 20000 against 5000 ten-entry playlists (4 when linear):\n");
    const double many = report.seconds("player/load_inputs/nested/20000");
    const double few = report.seconds("player/load_inputs/nested/5000");
    print_goal("time 20000 / 5000", many > 0 && few > 0 ? many / few : -1, 5.0);
}

BENCHMARK_CAPTURE(sort_benchmark, ascii, false)->Name("player/sort/artist,title")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sort_benchmark, accented, true)->Name("player/sort/artist,title/accented")->Arg(100000)->Unit(benchmark::kMillisecond);
// The Arg values must be sizes playlist_of knows. Another one would load the 100000 entries while
// the item count used the value given here.
BENCHMARK(load_inputs_benchmark)->Name("player/load_inputs/m3u8")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Named by their size, which the goals' report keys them by.
BENCHMARK(nested_playlists_benchmark)->Name("player/load_inputs/nested/5000")->Arg(5000)->Unit(benchmark::kMillisecond);
// The size stands in both Name and Arg, and the two must agree: print_player_goals looks up the
// name, while the benchmark picks its files and counts items by the Arg.
BENCHMARK(nested_playlists_benchmark)->Name("player/load_inputs/nested/20000")->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(display_format_benchmark)->Name("player/display_format")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace vantory::bench
