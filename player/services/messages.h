#pragma once
// The player's message service: records every message, and can print it on standard error.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/interfaces/message_service.h"
#include "player/playlist/diagnostics.h"
#include "player/services/echo_writer.h"
#include "player/services/player_object.h"

namespace vantory::player {

struct shown_message {
    int32_t severity;
    std::string text;
    std::string source;
};

// Severities below the host's error (3): what a user may ask not to see.
inline constexpr int32_t severity_information = 1;
inline constexpr int32_t severity_warning = 2;

struct message_log {
    std::vector<shown_message> messages;
    std::FILE* echo = nullptr;  // where each message is printed as "source: text", or nowhere
    bool quiet = false;         // errors only: other messages are neither echoed nor kept
    // An error came, even one that could not be recorded for want of memory.
    bool error_seen = false;
    // False: messages below errors are echoed but not kept, so that a million warnings cost
    // no memory. The echo is flushed after each error; below that the stream's own buffering
    // decides.
    bool keep_below_errors = true;
    bool has_error() const;
    // Records `message` and echoes it (see `echo` and `quiet`); never throws. Short of memory
    // it is still echoed, and an error still counts.
    void add(shown_message message);
    // The same for a message given as views, which needs no memory to be echoed or counted. One
    // that is not kept is put together in a line buffer that the next one reuses.
    void add(int32_t severity, std::string_view text, std::string_view source);
    // The same for a text in pieces: one that is not kept is copied only where it is echoed.
    void add(int32_t severity, const text_in_pieces& text, std::string_view source);

    // True: from now on the echo is written by a thread of its own (see echo_writer), in the
    // same order, an error's line before add() returns; nothing else may write to `echo`
    // meanwhile. False: returns once every line is in `echo`.
    void write_behind(bool on);
    // Returns once every line given so far is in `echo`; writing behind goes on.
    void catch_up();

private:
    // Echoes "source: text" and a line end, flushing after an error; never throws.
    void echo_line(std::string_view source, const text_in_pieces& text, bool error);

    std::string echo_line_;  // the line being echoed
    std::unique_ptr<echo_writer> behind_;  // null: lines are written by the caller
};

// Has `log` echoed by a thread of its own while it lives, when `on` (message_log::write_behind).
class writing_behind {
public:
    writing_behind(message_log& log, bool on) : log_(log) { log_.write_behind(on); }
    ~writing_behind() { log_.write_behind(false); }
    writing_behind(const writing_behind&) = delete;
    writing_behind& operator=(const writing_behind&) = delete;

private:
    message_log& log_;
};

// One line "source: text" with control characters escaped (\n, \t, \xHH), so that a message
// can never break the terminal's lines. Everything else, backslashes of Windows paths
// included, stands as it is.
std::string render_message_line(std::string_view source, std::string_view text);
// Appends that line to `line`.
void append_message_line(std::string& line, std::string_view source, const text_in_pieces& text);

// Writes "source: text" and a line end to `echo` a byte at a time, with no memory of its own,
// and flushes it: for when there is no memory for the line.
void echo_without_memory(std::FILE* echo, std::string_view source, const text_in_pieces& text);

// Adds what the readers said to `log`, in order, as warnings and errors from `source`.
void add_diagnostics(const diagnostics& report, const std::string& source, message_log& log);
// Adds one thing a reader said to `log`, as add_diagnostics does.
void add_diagnostic(const diagnostic& item, std::string_view source, message_log& log);
void add_diagnostic(const diagnostic_view& item, std::string_view source, message_log& log);

class message_host_service final : public player_object<message_service> {
public:
    message_host_service(reference_ledger& ledger, message_log& log) : player_object(ledger), log_(log) {}
    void show(int32_t severity, const char* text, const char* source) override;

private:
    message_log& log_;
};

}  // namespace vantory::player
