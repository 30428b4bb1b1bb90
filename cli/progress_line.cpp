/*
 * Keeps one terminal line up to date by returning to its start and erasing it before each new
 * text. No line feed is written, so each change is flushed at once.
 */
#include "cli/progress_line.h"

#include <string>

namespace vantory::cli {

void progress_line::show(const player::load_progress& progress) {
    if (!enabled_) return;
    const std::string line =
        progress.current == player::load_progress::stage::scanning_folders
            ? "\r\x1b[Kscanning folders: " + std::to_string(progress.done) + " audio files found"
            : "\r\x1b[Kreading tags: " + std::to_string(progress.done) + " of " + std::to_string(progress.total) + " files";
    std::fputs(line.c_str(), stream_);
    std::fflush(stream_);
    drawn_ = true;
}

void progress_line::finish() {
    // Makes a second call harmless, such as the destructor's after an explicit finish().
    if (!drawn_) return;
    std::fprintf(stream_, "\r\x1b[K");
    std::fflush(stream_);
    drawn_ = false;
}

}  // namespace vantory::cli
