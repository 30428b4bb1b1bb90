#include "player/services/messages.h"

namespace vantory::player {

bool message_log::has_error() const {
    for (const shown_message& message : messages) {
        if (message.severity >= message_service::severity_error) return true;
    }
    return false;
}

std::string render_message_line(const std::string& source, const std::string& text) {
    std::string line;
    const auto add_escaped = [&line](const std::string& part) {
        static const char hex[] = "0123456789abcdef";
        for (const char c : part) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte == '\n') {
                line += "\\n";
            } else if (byte == '\t') {
                line += "\\t";
            } else if (byte < 0x20 || byte == 0x7F) {
                line += "\\x";
                line += hex[byte >> 4];
                line += hex[byte & 15];
            } else {
                line += c;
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

void message_log::add(shown_message message) {
    try {
        if (quiet && message.severity < message_service::severity_error) return;
        if (echo) {
            const std::string line = render_message_line(message.source, message.text) + "\n";
            std::fwrite(line.data(), 1, line.size(), echo);
            std::fflush(echo);
        }
        messages.push_back(std::move(message));
    } catch (...) {
        // A message that cannot be recorded is still no reason to fail the caller.
    }
}

void add_diagnostics(const diagnostics& report, const std::string& source, message_log& log) {
    for (const diagnostic& item : report.items()) {
        const bool error = item.severity == diagnostic::kind::error;
        log.add({error ? message_service::severity_error : severity_warning, item.text, source});
    }
}

void message_host_service::show(int32_t severity, const char* text, const char* source) {
    try {
        log_.add({severity, text ? text : "", source ? source : ""});
    } catch (...) {
        // A message that cannot be recorded is still no reason to fail the caller.
    }
}

}  // namespace vantory::player
