#include "cli/progress_line.h"

namespace vantory::cli {

void progress_line::show(const player::load_progress& progress) {
    if (!enabled_) return;
    if (progress.current == player::load_progress::stage::scanning_folders) {
        std::fprintf(stream_, "\r\x1b[Kscanning folders: %zu audio files found", progress.done);
    } else {
        std::fprintf(stream_, "\r\x1b[Kreading tags: %zu of %zu files", progress.done, progress.total);
    }
    std::fflush(stream_);
    drawn_ = true;
}

void progress_line::finish() {
    if (!drawn_) return;
    std::fprintf(stream_, "\r\x1b[K");
    std::fflush(stream_);
    drawn_ = false;
}

}  // namespace vantory::cli
