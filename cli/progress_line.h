#pragma once
// A progress line on standard error while inputs load, drawn only when it is a terminal.
#include <cstdio>

#include "player/inputs/load_inputs.h"

namespace vantory::cli {

class progress_line {
public:
    // Draws on `stream` when `enabled`; stays quiet otherwise.
    progress_line(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}
    ~progress_line() { finish(); }

    void show(const player::load_progress& progress);
    // Clears the line, if one was drawn: at the end, or for a message to be written where it
    // stood (the next show() draws it again).
    void finish();

private:
    std::FILE* stream_;
    bool enabled_;
    bool drawn_ = false;
};

}  // namespace vantory::cli
