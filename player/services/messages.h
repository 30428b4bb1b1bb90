#pragma once
// The player's message service: records every message, and can print it on standard error.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/interfaces/message_service.h"
#include "player/playlist/diagnostics.h"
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

private:
    std::string echo_line_;  // the line being echoed of a message that is not kept
};

// One line "source: text" with control characters escaped (\n, \t, \xHH), so that a message
// can never break the terminal's lines. Everything else, backslashes of Windows paths
// included, stands as it is.
std::string render_message_line(std::string_view source, std::string_view text);
// Appends that line to `line`.
void append_message_line(std::string& line, std::string_view source, std::string_view text);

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
