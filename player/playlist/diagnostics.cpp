/*
 * Turns warnings and errors into text and either keeps them in a list or passes them to a callback
 * at once. Messages about a file go through record(), which builds the place in front; finished
 * texts go through record_whole(). Both count errors whichever way the item goes, and unwanted
 * warnings are dropped before reaching either.
 */
#include "player/playlist/diagnostics.h"

#include <charconv>
#include <cstring>

namespace vantory::player {

std::string diagnostic_view::text() const {
    std::size_t size = place.size();
    for (std::string_view piece : message) size += piece.size();
    std::string joined;
    joined.reserve(size);
    joined.append(place);
    for (std::string_view piece : message) joined.append(piece);
    return joined;
}

void diagnostics::record(diagnostic::kind severity, std::string_view file, const std::size_t* line,
                         std::initializer_list<std::string_view> message) {
    char digits[24];
    std::size_t digit_count = 0;
    // A 64-bit number has at most 20 digits, so the conversion fits.
    if (line) digit_count = std::size_t(std::to_chars(digits, digits + sizeof digits, *line).ptr - digits);
    // Sized once and filled in place: a million warnings are put together here.
    std::string& place = handed_place_;
    place.resize(file.size() + (line ? digit_count + 1 : 0) + 2);
    char* out = place.data();
    const auto put = [&out](std::string_view piece) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (piece.empty()) return;
        std::memcpy(out, piece.data(), piece.size());
        out += piece.size();
    };
    put(file);
    if (line) {
        *out++ = ':';
        put({digits, digit_count});
    }
    put(": ");
    if (severity == diagnostic::kind::error) ++error_count_;
    const diagnostic_view item{severity, place, message};
    if (hand_on_) {
        hand_on_(item);
    } else {
        // The view's place lies in the reused buffer, so a kept item needs its own joined copy.
        items_.push_back({severity, item.text()});
    }
}

void diagnostics::record_whole(diagnostic::kind severity, const std::string& text) {
    if (severity == diagnostic::kind::error) ++error_count_;
    if (hand_on_) {
        // The text already holds its place, so it goes as one piece.
        hand_on_({severity, {}, {text}});
    } else {
        items_.push_back({severity, text});
    }
}

void diagnostics::warning(std::string_view file, std::size_t line, std::string_view message) {
    if (!keep_warnings_) return;
    record(diagnostic::kind::warning, file, &line, {message});
}

void diagnostics::warning(std::string_view file, std::size_t line, std::initializer_list<std::string_view> message) {
    if (!keep_warnings_) return;
    record(diagnostic::kind::warning, file, &line, message);
}

void diagnostics::warning(std::string_view file, std::string_view message) {
    if (!keep_warnings_) return;
    record(diagnostic::kind::warning, file, nullptr, {message});
}

void diagnostics::error(std::string_view file, std::string_view message) {
    record(diagnostic::kind::error, file, nullptr, {message});
}

void diagnostics::add(const diagnostic& item) {
    if (item.severity == diagnostic::kind::warning && !keep_warnings_) return;
    record_whole(item.severity, item.text);
}

void diagnostics::add_as_warnings(const diagnostics& inner) {
    if (!keep_warnings_) return;
    // Errors of the inner list leave error_count_ here unchanged, since each goes in as a warning.
    for (const diagnostic& item : inner.items_) record_whole(diagnostic::kind::warning, item.text);
}

}  // namespace vantory::player
