#include "player/services/messages.h"

namespace vantory::player {

bool message_log::has_error() const {
    if (error_seen) return true;
    for (const shown_message& message : messages) {
        if (message.severity >= message_service::severity_error) return true;
    }
    return false;
}

std::string render_message_line(const std::string& source, const std::string& text) {
    std::string line;
    line.reserve(source.size() + text.size() + 2);
    const auto add_escaped = [&line](const std::string& part) {
        static const char hex[] = "0123456789abcdef";
        const auto plain = [](unsigned char byte) { return byte >= 0x20 && byte != 0x7F; };
        for (std::size_t at = 0; at < part.size();) {
            // Runs of bytes that stand as they are go in one append.
            std::size_t end = at;
            while (end < part.size() && plain(static_cast<unsigned char>(part[end]))) ++end;
            line.append(part, at, end - at);
            if (end == part.size()) break;
            at = end + 1;
            const auto byte = static_cast<unsigned char>(part[end]);
            if (byte == '\n') {
                line += "\\n";
            } else if (byte == '\t') {
                line += "\\t";
            } else if (byte < 0x20 || byte == 0x7F) {
                line += "\\x";
                line += hex[byte >> 4];
                line += hex[byte & 15];
            }
        }
    };
    if (!source.empty()) {
        add_escaped(source);
        line += ": ";
    }
    add_escaped(text);
    return line;
}

namespace {

// Writes `text` escaped as render_message_line escapes it, a byte at a time: for when there is
// no memory for the line.
void echo_escaped(std::FILE* echo, const char* text) {
    static const char hex[] = "0123456789abcdef";
    for (; *text; ++text) {
        const auto byte = static_cast<unsigned char>(*text);
        if (byte == '\n') {
            std::fputs("\\n", echo);
        } else if (byte == '\t') {
            std::fputs("\\t", echo);
        } else if (byte < 0x20 || byte == 0x7F) {
            std::fputs("\\x", echo);
            std::fputc(hex[byte >> 4], echo);
            std::fputc(hex[byte & 15], echo);
        } else {
            std::fputc(*text, echo);
        }
    }
}

// Echoes "source: text" with no memory of its own.
void echo_without_memory(std::FILE* echo, const char* source, const char* text) {
    if (!echo) return;
    if (*source) {
        echo_escaped(echo, source);
        std::fputs(": ", echo);
    }
    echo_escaped(echo, text);
    std::fputc('\n', echo);
    std::fflush(echo);
}

}  // namespace

void message_log::add(shown_message message) {
    if (message.severity >= message_service::severity_error) error_seen = true;
    if (quiet && message.severity < message_service::severity_error) return;
    bool echoed = false;
    try {
        if (echo) {
            const std::string line = render_message_line(message.source, message.text) + "\n";
            std::fwrite(line.data(), 1, line.size(), echo);
            if (message.severity >= message_service::severity_error) std::fflush(echo);
        }
        echoed = true;
        if (keep_below_errors || message.severity >= message_service::severity_error) {
            messages.push_back(std::move(message));
        }
    } catch (...) {
        // A message that cannot be recorded is still no reason to fail the caller; it is
        // still shown, and an error still counts (error_seen).
        if (!echoed) echo_without_memory(echo, message.source.c_str(), message.text.c_str());
    }
}

void message_log::add(int32_t severity, const char* text, const char* source) {
    shown_message message{severity, {}, {}};
    try {
        message.text = text;
        message.source = source;
    } catch (...) {
        if (severity >= message_service::severity_error) error_seen = true;
        if (!quiet || severity >= message_service::severity_error) echo_without_memory(echo, source, text);
        return;
    }
    add(std::move(message));
}

void add_diagnostics(const diagnostics& report, const std::string& source, message_log& log) {
    for (const diagnostic& item : report.items()) add_diagnostic(item, source, log);
}

void add_diagnostic(const diagnostic& item, const std::string& source, message_log& log) {
    const bool error = item.severity == diagnostic::kind::error;
    log.add({error ? message_service::severity_error : severity_warning, item.text, source});
}

void message_host_service::show(int32_t severity, const char* text, const char* source) {
    log_.add(severity, text ? text : "", source ? source : "");
}

}  // namespace vantory::player
