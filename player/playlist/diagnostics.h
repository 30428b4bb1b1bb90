#pragma once
// What the readers say about their inputs: warnings for entries they skipped or found odd,
// errors for inputs they could not read at all. The readers print nothing; the caller does.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vantory::player {

struct diagnostic {
    enum class kind { warning, error };
    kind severity;
    // "file:line: message" for a warning about one line, "file: message" otherwise.
    std::string text;
};

// A diagnostic as it is handed on, its text in pieces that stay valid only during the call:
// `place` ("file:line: ", "file: ", or nothing) and then those of `message`, joined as they are.
struct diagnostic_view {
    diagnostic::kind severity;
    std::string_view place;
    std::initializer_list<std::string_view> message;

    // The text in one piece.
    std::string text() const;
};

class diagnostics {
public:
    // `keep_warnings` false: warnings are dropped as they come (a quiet run); errors are kept.
    explicit diagnostics(bool keep_warnings = true) : keep_warnings_(keep_warnings) {}

    // Records a warning about line `line` (1-based) of `file`.
    void warning(std::string_view file, std::size_t line, std::string_view message);
    // The same for a message given in pieces, joined as they are: nothing is put together
    // when warnings are dropped, nor held when they are handed on.
    void warning(std::string_view file, std::size_t line, std::initializer_list<std::string_view> message);
    // Records a warning about `file` as a whole.
    void warning(std::string_view file, std::string_view message);
    // Records an error: `file` could not be read at all.
    void error(std::string_view file, std::string_view message);

    // Records `item` as it stands.
    void add(const diagnostic& item);

    // Records everything `inner` recorded, in its order, its errors as warnings: a playlist
    // named inside another that cannot be read costs its own entries, not the whole load.
    void add_as_warnings(const diagnostics& inner);

    // From now on hands each item to `to` as it is recorded, rather than keeping it (errors
    // are still counted): a caller that shows them shows each as soon as it is known, in the
    // same order, and a load with a million warnings holds none of them. Nothing of an item
    // is copied but its place (in a buffer the next item reuses).
    void hand_on(std::function<void(const diagnostic_view&)> to) { hand_on_ = std::move(to); }

    // Answers everything recorded and not handed on, in the order it was recorded.
    const std::vector<diagnostic>& items() const { return items_; }
    bool has_errors() const { return error_count_ > 0; }

private:
    // Records "file[:line]: " followed by the pieces of `message`; `line` null: none.
    void record(diagnostic::kind severity, std::string_view file, const std::size_t* line,
                std::initializer_list<std::string_view> message);
    // Keeps the text `text` as it stands, or hands it on.
    void record_whole(diagnostic::kind severity, const std::string& text);

    std::vector<diagnostic> items_;
    std::function<void(const diagnostic_view&)> hand_on_;
    std::string handed_place_;  // the place of the item being handed on
    std::size_t error_count_ = 0;
    bool keep_warnings_ = true;
};

}  // namespace vantory::player
