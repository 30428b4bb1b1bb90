// The player's side of `vantory export`: reading an M3U8 playlist into entries, and formatting
// every entry with the display format. Each benchmark registers itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "player/formatting/playlist_sort.h"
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
    explicit playlist_file(std::size_t entries) {
        path_ = (fs::temp_directory_path() / ("vantory-player-bench-" + std::to_string(entries) + ".m3u8")).string();
        std::string text = "#EXTM3U\n";
        for (std::size_t i = 0; i < entries; ++i) {
            text += "#EXTINF:" + std::to_string(60 + (i * 37) % 540) + ",Artist " + std::to_string(i % 997) +
                    " - Title number " + std::to_string(i) + " & more <live>\n";
            text += "music/" + std::to_string(i % 100) + "/track " + std::to_string(i) + ".flac\n";
        }
        if (std::FILE* file = std::fopen(path_.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), file);
            std::fclose(file);
        }
    }
    ~playlist_file() {
        std::error_code error;
        fs::remove(path_, error);
    }
    playlist_file(const playlist_file&) = delete;
    playlist_file& operator=(const playlist_file&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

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
    playlist_of(entries);
    for (auto _ : state) {
        player::compact_playlist playlist = load(entries);
        benchmark::DoNotOptimize(playlist.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}

void display_format_benchmark(benchmark::State& state) {
    const player::compact_playlist playlist = load(std::size_t(state.range(0)));
    const player::title_format_script script = player::compile_title_format(player::default_display_format);
    std::string out;
    std::string resolved;
    for (auto _ : state) {
        for (std::size_t index = 0; index < playlist.size(); ++index) {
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
            entry.fields.set("artist", "\xC3\x89" + std::string(artist ? *artist : ""));  // É
        }
        entries.push_back(std::move(entry));
    }
    const std::vector<player::title_format_script> keys = {player::compile_title_format("%artist%"),
                                                           player::compile_title_format("%title%")};
    for (auto _ : state) {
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

BENCHMARK_CAPTURE(sort_benchmark, ascii, false)->Name("player/sort/artist,title")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sort_benchmark, accented, true)->Name("player/sort/artist,title/accented")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(load_inputs_benchmark)->Name("player/load_inputs/m3u8")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(display_format_benchmark)->Name("player/display_format")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace vantory::bench
