/*
 * Builds the scripted player that the export benchmarks run against and measures the heap an
 * export holds once its lines are collected. The constructor writes the entry texts and makes its
 * own host the current one, and the destructor withdraws it. The two `copy_format` callbacks share
 * the probe and depend on their order, since get_header subtracts the heap figure that
 * get_default_format stored.
 */
#include "bench/bench_playlist.h"

#include <malloc.h>

#include "host/interfaces/host_access.h"

namespace vantory::bench {

std::size_t heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks and the large ones mapped on their own
}

bool copy_format::get_default_format(string_buffer&) {
    if (probe_) probe_->heap_at_start = heap_in_use();
    return false;
}

bool copy_format::get_header(string_buffer&) {
    if (probe_ && probe_->lines) {
        // Only the growth since get_default_format counts, so the playlist's own texts stay out of
        // the figure.
        probe_->heap_bytes = heap_in_use() - probe_->heap_at_start;
        probe_->entries = probe_->lines->size();
        probe_->held_bytes = probe_->lines->held_bytes();
        probe_->text_bytes = 0;
        for (const output_line& line : *probe_->lines) probe_->text_bytes += std::size_t(line.length);
    }
    return false;
}

bench_playlist::bench_playlist(std::size_t entries) {
    host_.add_test_file_system();
    host_.dialog_answer = "out.txt";
    texts_.reserve(entries);
    auto& playlist = host_.playlist();
    playlist.entries.append_empty(entries);
    for (std::size_t index = 0; index < entries; ++index) {
        const std::string number = std::to_string(index);
        const unsigned seconds = unsigned(100 + index % 300);
        // Minutes, then two digits of seconds: index 25 has 125 s and ends in "2:05".
        texts_.push_back("Artist " + number + " - Title " + number + "\t" + std::to_string(seconds / 60) + ":" +
                         std::to_string(seconds % 60 / 10) + std::to_string(seconds % 10));
        playlist.entries.set_length(index, double(seconds));
    }
    playlist.formatter = [this](const player::compact_playlist&, int32_t index, const char*,
                                std::string& out) {
        out = texts_[std::size_t(index)];
        return true;
    };
    set_current_host(&host_.services());
    set_module_path("/bench/libvantory.so", "libvantory.so");
}

bench_playlist::~bench_playlist() {
    release_kept_services();
    set_current_host(nullptr);
}

void bench_playlist::use_format(player::registry::factory make) {
    // Clearing first keeps repeated calls from piling up formats.
    host_.services().remove_all(output_format::id);
    host_.services().add(output_format::id, std::move(make));
}

file_object* bench_playlist::open_output() { return open_for_writing("out.txt"); }

}  // namespace vantory::bench
