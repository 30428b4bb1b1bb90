#include "player/playlist/diagnostics.h"

namespace vantory::player {

namespace {

std::string joined(std::string_view file, std::string_view message) {
    std::string text;
    text.reserve(file.size() + message.size() + 2);
    text.append(file).append(": ").append(message);
    return text;
}

}  // namespace

void diagnostics::record(diagnostic item) {
    if (item.severity == diagnostic::kind::error) ++error_count_;
    if (hand_on_) {
        hand_on_(item);
    } else {
        items_.push_back(std::move(item));
    }
}

void diagnostics::warning(std::string_view file, std::size_t line, std::string_view message) {
    if (!keep_warnings_) return;
    std::string place(file);
    place.append(":").append(std::to_string(line));
    record({diagnostic::kind::warning, joined(place, message)});
}

void diagnostics::warning(std::string_view file, std::string_view message) {
    if (!keep_warnings_) return;
    record({diagnostic::kind::warning, joined(file, message)});
}

void diagnostics::error(std::string_view file, std::string_view message) {
    record({diagnostic::kind::error, joined(file, message)});
}

void diagnostics::add(const diagnostic& item) {
    if (item.severity == diagnostic::kind::warning && !keep_warnings_) return;
    record(item);
}

void diagnostics::add_as_warnings(const diagnostics& inner) {
    if (!keep_warnings_) return;
    for (const diagnostic& item : inner.items_) record({diagnostic::kind::warning, item.text});
}

}  // namespace vantory::player
