/*
 * Shared steps between a playlist's bytes and its finished entries. A format's reader gets its
 * text from decode_playlist_text, resolves locations against the playlist's folder and passes each
 * entry through add_entry, which drops unusable locations and cleans fields before the sink sees
 * it. Entries read on other threads wait in a part until add_from_part moves them into the sink's
 * own add. playlist_reader::read runs a reader with a sink that appends to a vector.
 */
#include "player/readers/playlist_reader.h"

#include "player/files/file_bytes.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace vantory::player {

std::string_view decode_playlist_text(const reader_input& input, text_encoding rule, std::string& storage,
                                      diagnostics& report) {
    // Most playlists are clean UTF-8 already: read them where they are instead of copying them.
    std::string_view bytes = input.bytes;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (decodes_to_itself(bytes)) return bytes;
    decoded_text decoded = decode_text(input.bytes, rule);
    if (decoded.replaced_count > 0) {
        std::string message = "replaced " + std::to_string(decoded.replaced_count) +
                              " invalid or NUL byte sequence(s) of this " +
                              std::string(decoded.source_encoding) +
                              " text with U+FFFD (the first on this line)";
        report.warning(input.name, decoded.first_replaced_line, message);
    }
    // The answer views `storage`, so the caller must keep it alive and unchanged while it uses the
    // text.
    storage = std::move(decoded.text);
    return storage;
}

void release_read_bytes(const reader_input& input, std::string_view text, const char* position) {
    if (!input.file || input.bytes.empty()) return;
    const char* bytes = input.bytes.data();
    // The end counts as inside, so an empty text left at the very end of the file still counts as
    // a view of it.
    const bool views_file = text.data() >= bytes && text.data() <= bytes + input.bytes.size();
    input.file->release_before(views_file ? position : bytes + input.bytes.size());
}

std::string start_seconds_text(double seconds) {
    // NaN and negative values become 0, since fmax prefers a number to NaN. The upper limit gives
    // at most 9.0e18 milliseconds, which still fits the signed 64-bit result of llround.
    const auto milliseconds = static_cast<uint64_t>(std::llround(std::fmin(std::fmax(seconds, 0.0), 9.0e15) * 1000));
    // Adding 1000 keeps the leading zeros: 245.05 seconds is 245050 milliseconds, 50 becomes
    // "1050", and dropping the first digit gives "245.050".
    const std::string fraction = std::to_string(1000 + milliseconds % 1000);
    return std::to_string(milliseconds / 1000) + "." + fraction.substr(1);
}

double parse_seconds(std::string_view text) {
    // Whole seconds, the usual case, need no floating-point parse.
    if (!text.empty() && text.size() <= 9 && text[0] != '0') {
        uint32_t whole = 0;
        std::size_t at = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') whole = whole * 10 + uint32_t(text[at++] - '0');
        if (at == text.size()) return double(whole);
    }
    double seconds = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, seconds);
    // from_chars also accepts "inf" and "nan", and stops without an error at the "s" of "12s";
    // these checks turn all of them into NaN.
    if (error != std::errc() || stop != end || !std::isfinite(seconds) || seconds <= 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    return seconds;
}

location_base playlist_folder_base(const reader_input& input) {
    location_base base;
    base.folder = parent_folder(input.path);
    return base;
}

namespace {

// Replaces C0 controls, U+FFFE and U+FFFF in the values of `fields` by spaces.
void clean_fields(field_list& fields) {
    bool dirty = false;
    fields.for_each([&](std::string_view, std::string_view value) { dirty = dirty || has_control_characters(value); });
    if (!dirty) return;
    // Changes are gathered first and set afterwards, so the list is not modified while for_each
    // walks it.
    std::vector<std::pair<std::string, std::string>> cleaned;
    fields.for_each([&](std::string_view name, std::string_view value) {
        if (has_control_characters(value)) cleaned.emplace_back(name, field_text(value));
    });
    for (const auto& [name, value] : cleaned) fields.set(name, value);
}

}  // namespace

bool add_entry(std::string_view written, const location_base& base, playlist_entry&& entry,
               const reader_input& input, std::size_t line, entry_sink& entries, diagnostics& report) {
    resolved_location place = resolve_location(written, base);
    if (!place.ok) {
        report.warning(input.name, line, "entry skipped: " + place.problem);
        return false;
    }
    entry.location.assign(written);
    entry.resolved = std::move(place.resolved);
    // Here rather than where the entry is kept: a large playlist's parts are read on threads
    // of their own, while every entry is kept by one.
    clean_fields(entry.fields);
    entries.add(std::move(entry), line);
    return true;
}

namespace {

// A part that holds its entries as they came.
class entry_list_part final : public entry_part {
public:
    void add(playlist_entry&& entry, std::size_t line) override { entries.push_back({std::move(entry), line}); }
    void clear() override { entries.clear(); }

    std::vector<read_entry> entries;
};

}  // namespace

std::unique_ptr<entry_part> entry_sink::start_part() { return std::make_unique<entry_list_part>(); }

void entry_sink::add_from_part(entry_part& part, std::size_t index) {
    // The cast holds only for parts made by entry_sink::start_part, so a sink that overrides one
    // of the two must override both. The entry is moved out, so each index can be taken once.
    read_entry& read = static_cast<entry_list_part&>(part).entries[index];
    add(std::move(read.entry), read.line);
}

namespace {

class vector_sink final : public entry_sink {
public:
    explicit vector_sink(std::vector<read_entry>& entries) : entries_(entries) {}
    // reserve takes a total, so the entries already in the vector are counted too.
    void expect(std::size_t count) override { entries_.reserve(entries_.size() + count); }
    void add(playlist_entry&& entry, std::size_t line) override { entries_.push_back({std::move(entry), line}); }

private:
    std::vector<read_entry>& entries_;
};

}  // namespace

bool playlist_reader::read(const reader_input& input, std::vector<read_entry>& entries, diagnostics& report) const {
    vector_sink sink(entries);
    return read_into(input, sink, report);
}

}  // namespace vantory::player
