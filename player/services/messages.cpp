#include "player/services/messages.h"

#include <cstring>

namespace vantory::player {

bool message_log::has_error() const {
    if (error_seen) return true;
    for (const shown_message& message : messages) {
        if (message.severity >= message_service::severity_error) return true;
    }
    return false;
}

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

bool stands_as_it_is(unsigned char byte) { return byte >= 0x20 && byte != 0x7F; }

// Whether one of the eight bytes of `word` is below 0x20 or is 0x7F (exact: a borrow only
// runs upwards from a byte that is one of them).
bool has_control_byte(uint64_t word) {
    constexpr uint64_t ones = 0x0101010101010101;
    constexpr uint64_t high_bits = ones * 0x80;
    const uint64_t below_space = (word - ones * 0x20) & ~word & high_bits;
    const uint64_t delete_bytes = word ^ (ones * 0x7F);
    return ((below_space | ((delete_bytes - ones) & ~delete_bytes)) & high_bits) != 0;
}

// Answers where the run of bytes that stand as they are, from `at`, ends. Messages are mostly
// such bytes: they are looked at eight at a time.
std::size_t plain_run_end(std::string_view part, std::size_t at) {
    for (uint64_t word; at + sizeof word <= part.size(); at += sizeof word) {
        std::memcpy(&word, part.data() + at, sizeof word);
        if (has_control_byte(word)) break;
    }
    while (at < part.size() && stands_as_it_is(static_cast<unsigned char>(part[at]))) ++at;
    return at;
}

// Writes `part` escaped at `out`, which has room for four bytes for each of its bytes; answers
// the end of what it wrote.
char* write_escaped(char* out, std::string_view part) {
    for (std::size_t at = 0; at < part.size();) {
        const std::size_t end = plain_run_end(part, at);
        std::memcpy(out, part.data() + at, end - at);
        out += end - at;
        if (end == part.size()) break;
        at = end + 1;
        const auto byte = static_cast<unsigned char>(part[end]);
        *out++ = '\\';
        if (byte == '\n') {
            *out++ = 'n';
        } else if (byte == '\t') {
            *out++ = 't';
        } else {
            *out++ = 'x';
            *out++ = hex_digits[byte >> 4];
            *out++ = hex_digits[byte & 15];
        }
    }
    return out;
}

// Writes `text` escaped as render_message_line escapes it, a byte at a time: for when there is
// no memory for the line.
void echo_escaped(std::FILE* echo, std::string_view text) {
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte == '\n') {
            std::fputs("\\n", echo);
        } else if (byte == '\t') {
            std::fputs("\\t", echo);
        } else if (!stands_as_it_is(byte)) {
            std::fputs("\\x", echo);
            std::fputc(hex_digits[byte >> 4], echo);
            std::fputc(hex_digits[byte & 15], echo);
        } else {
            std::fputc(character, echo);
        }
    }
}

}  // namespace

void echo_without_memory(std::FILE* echo, std::string_view source, const text_in_pieces& text) {
    if (!echo) return;
    if (!source.empty()) {
        echo_escaped(echo, source);
        std::fputs(": ", echo);
    }
    echo_escaped(echo, text.first);
    for (std::string_view piece : text.rest) echo_escaped(echo, piece);
    std::fputc('\n', echo);
    std::fflush(echo);
}

void append_message_line(std::string& line, std::string_view source, const text_in_pieces& text) {
    // Room for every byte escaped, given back at the end: the line is written with no check
    // of its room on the way.
    const std::size_t start = line.size();
    line.resize(start + 4 * (source.size() + text.size()) + 2);
    char* const begin = line.data();
    char* out = begin + start;
    if (!source.empty()) {
        out = write_escaped(out, source);
        *out++ = ':';
        *out++ = ' ';
    }
    out = write_escaped(out, text.first);
    for (std::string_view piece : text.rest) out = write_escaped(out, piece);
    line.resize(std::size_t(out - begin));
}

std::string render_message_line(std::string_view source, std::string_view text) {
    std::string line;
    append_message_line(line, source, {text, {}});
    return line;
}

void message_log::echo_line(std::string_view source, const text_in_pieces& text, bool error) {
    if (!echo) return;
    try {
        if (behind_) {
            behind_->add(source, text);
            if (!error) return;
            behind_->finish();
        } else {
            echo_line_.clear();
            append_message_line(echo_line_, source, text);
            echo_line_ += '\n';
            std::fwrite(echo_line_.data(), 1, echo_line_.size(), echo);
        }
        if (error) std::fflush(echo);
    } catch (...) {
        // A message that cannot be put together is still shown, after those before it.
        if (behind_) behind_->finish();
        echo_without_memory(echo, source, text);
    }
}

void message_log::write_behind(bool on) {
    if (behind_) behind_->finish();
    behind_.reset();
    if (!on || !echo) return;
    try {
        behind_ = std::make_unique<echo_writer>(echo);
    } catch (const std::bad_alloc&) {
        // Only slower: the lines are written by the caller.
    }
}

void message_log::catch_up() {
    if (behind_) behind_->finish();
}

void message_log::add(shown_message message) {
    const bool error = message.severity >= message_service::severity_error;
    if (error) error_seen = true;
    if (quiet && !error) return;
    echo_line(message.source, {message.text, {}}, error);
    if (!keep_below_errors && !error) return;
    try {
        messages.push_back(std::move(message));
    } catch (...) {
        // A message that cannot be recorded is still no reason to fail the caller: it was
        // shown, and an error still counts (error_seen).
    }
}

void message_log::add(int32_t severity, std::string_view text, std::string_view source) {
    add(severity, text_in_pieces{text, {}}, source);
}

void message_log::add(int32_t severity, const text_in_pieces& text, std::string_view source) {
    const bool error = severity >= message_service::severity_error;
    if (!error && !keep_below_errors) {
        // Only echoed: a million warnings cost a line buffer, and no memory of their own.
        if (!quiet) echo_line(source, text, false);
        return;
    }
    shown_message message{severity, {}, {}};
    try {
        message.text = text.joined();
        message.source = source;
    } catch (...) {
        if (error) error_seen = true;
        if (!quiet || error) {
            if (behind_) behind_->finish();
            echo_without_memory(echo, source, text);
        }
        return;
    }
    add(std::move(message));
}

void add_diagnostics(const diagnostics& report, const std::string& source, message_log& log) {
    for (const diagnostic& item : report.items()) add_diagnostic(item, source, log);
}

void add_diagnostic(const diagnostic& item, std::string_view source, message_log& log) {
    add_diagnostic(diagnostic_view{item.severity, item.text, {}}, source, log);
}

void add_diagnostic(const diagnostic_view& item, std::string_view source, message_log& log) {
    const bool error = item.severity == diagnostic::kind::error;
    log.add(error ? message_service::severity_error : severity_warning, text_in_pieces{item.place, item.message},
            source);
}

void message_host_service::show(int32_t severity, const char* text, const char* source) {
    log_.add(severity, text ? text : "", source ? source : "");
}

}  // namespace vantory::player
