/*
 * Maps a special field's name to its code, and the code to its text for one entry.
 * special_field_text first checks that the length or playlist place is known, because the number
 * writers rely on values in range. Numbers are built in the caller's buffer, while paths and tags
 * are views of the entry's strings. The text is therefore good only while that buffer is not
 * reused and those strings live.
 */
#include "player/title_format/special_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "player/title_format/path_parts.h"

namespace vantory::player {
namespace {

struct special_field_name {
    std::string_view name;
    special_field field;
};

// Names are compared byte for byte, so they must stand here in lower case. Two names may share a
// field, as the two spellings of the album artist do.
constexpr special_field_name special_field_names[] = {
    {"_length", special_field::length},
    {"_length_seconds", special_field::length_seconds},
    {"_length_seconds_fp", special_field::length_seconds_fp},
    {"_path", special_field::path},
    {"_location", special_field::location},
    {"_filename", special_field::filename},
    {"_filename_ext", special_field::filename_ext},
    {"_directoryname", special_field::directoryname},
    {"_playlist_number", special_field::playlist_number},
    {"_playlist_total", special_field::playlist_total},
    {"album artist", special_field::album_artist},
    {"albumartist", special_field::album_artist},
    {"year", special_field::year},
};

// Where an album's artist is found when the tag is missing, as players and library tools look.
constexpr std::string_view album_artist_fields[] = {"album artist", "artist", "composer", "performer"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first run of exactly four digits in `date`: "2001" from "2001-05-14" or "14.05.2001".
std::string_view year_of(std::string_view date) {
    std::size_t at = 0;
    while (at < date.size()) {
        if (!is_digit(date[at])) {
            ++at;
            continue;
        }
        // The whole run is consumed before its length is tested, so a longer run never yields its
        // first four digits: "20010514" is one run of eight and gives nothing, while "14.05.2001"
        // passes over 14 and 05 and answers 2001.
        const std::size_t start = at;
        while (at < date.size() && is_digit(date[at])) ++at;
        if (at - start == 4) return date.substr(start, 4);
    }
    return {};
}

// The whole seconds of a known length (above 0): the conversion drops the fraction. Lengths
// beyond the 64-bit range are clamped rather than converted out of range.
int64_t whole_seconds(double length) { return length < 9.0e18 ? static_cast<int64_t>(length) : int64_t(9.0e18); }

char* write_number(char* at, char* end, int64_t value) { return std::to_chars(at, end, value).ptr; }

// `value` must lie in 0..99, as each digit is made by a single division; the callers ensure this
// with a remainder.
char* write_two_digits(char* at, int64_t value) {
    *at++ = static_cast<char>('0' + value / 10);
    *at++ = static_cast<char>('0' + value % 10);
    return at;
}

std::string_view make_text(special_field_buffer& buffer, char* end) {
    return {buffer.bytes, std::size_t(end - buffer.bytes)};
}

std::string_view length_text(double length, special_field_buffer& buffer) {
    const int64_t seconds = whole_seconds(length);
    char* const end = buffer.bytes + sizeof buffer.bytes;
    char* at = buffer.bytes;
    // From one hour on the minutes take two digits: 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2
    // and 3725 % 60 = 5, so "1:02:05".
    if (seconds >= 3600) {
        at = write_number(at, end, seconds / 3600);
        *at++ = ':';
        at = write_two_digits(at, seconds / 60 % 60);
    } else {
        // Below one hour there are at most 59 minutes, so one optional tens digit is enough: 65
        // seconds give "1:05" and 754 give "12:34".
        const int64_t minutes = seconds / 60;
        if (minutes >= 10) *at++ = static_cast<char>('0' + minutes / 10);
        *at++ = static_cast<char>('0' + minutes % 10);
    }
    *at++ = ':';
    return make_text(buffer, write_two_digits(at, seconds % 60));
}

// Seconds with three decimals, rounded to the millisecond: "61.250".
std::string_view length_seconds_fp_text(double length, special_field_buffer& buffer) {
    // Rounding comes before the split into seconds and fraction so that a carry reaches the
    // seconds: 59.9996 becomes 60000 milliseconds and "60.000". The cap keeps the conversion of a
    // huge length within the 64-bit range.
    const auto milliseconds = static_cast<int64_t>(std::fmin(std::round(length * 1000), 9.0e18));
    char* const end = buffer.bytes + sizeof buffer.bytes;
    char* at = write_number(buffer.bytes, end, milliseconds / 1000);
    *at++ = '.';
    // For 61.25 the remainder is 250: the hundreds digit 2 is written first, then 50 as two
    // digits, which keeps leading zeros such as in "3.007".
    const int64_t fraction = milliseconds % 1000;
    *at++ = static_cast<char>('0' + fraction / 100);
    return make_text(buffer, write_two_digits(at, fraction % 100));
}

std::size_t digit_count(uint32_t value) {
    static constexpr uint32_t powers_of_ten[] = {10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    // Zero counts as one digit. The bound of 10 is the digit count of the largest 32-bit value and
    // keeps the index inside the nine table entries.
    std::size_t count = 1;
    while (count < 10 && value >= powers_of_ten[count - 1]) ++count;
    return count;
}

// `number` (at least 1) zero-padded to the digit count of `total`, two digits at a time.
std::string_view playlist_number_text(int32_t number, int32_t total, special_field_buffer& buffer) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324"
        "25262728293031323334353637383940414243444546474849"
        "50515253545556575859606162636465666768697071727374"
        "75767778798081828384858687888990919293949596979899";
    // The wider of the two has the greater digit count.
    const std::size_t width = digit_count(uint32_t(std::max(number, total)));
    // Taking the maximum also covers a total of 0 or one smaller than the number. As `number` is
    // at least 1, the value cast is never negative.
    auto rest = uint32_t(number);
    std::size_t at = width;
    // Fills from the right. Number 7 of 120 has width 3: the first step writes "07" into bytes 1
    // and 2 and leaves `rest` 0, then the odd first byte gets '0', giving "007".
    for (; at >= 2; at -= 2, rest /= 100) {
        buffer.bytes[at - 2] = pairs[rest % 100 * 2];
        buffer.bytes[at - 1] = pairs[rest % 100 * 2 + 1];
    }
    if (at == 1) buffer.bytes[0] = char('0' + rest % 10);
    return {buffer.bytes, width};
}

// The location, file name and folder fields all go through here so that they agree on one file;
// only the path field reads the written location directly.
std::string_view file_location(const entry_view& entry) {
    return entry.resolved.empty() ? entry.location : entry.resolved;
}

}  // namespace

// `field` is left untouched when the name is not found.
bool find_special_field(std::string_view lower_name, special_field& field) {
    for (const auto& known : special_field_names) {
        if (known.name == lower_name) {
            field = known.field;
            return true;
        }
    }
    return false;
}

bool special_field_text(special_field field, const title_format_context& context, special_field_buffer& buffer,
                        std::string_view& text) {
    const entry_view& entry = context.entry;
    char* const end = buffer.bytes + sizeof buffer.bytes;
    switch (field) {
    case special_field::length:
        if (!entry.has_known_length()) return false;
        text = length_text(entry.length, buffer);
        return true;
    case special_field::length_seconds:
        if (!entry.has_known_length()) return false;
        text = make_text(buffer, write_number(buffer.bytes, end, whole_seconds(entry.length)));
        return true;
    case special_field::length_seconds_fp:
        if (!entry.has_known_length()) return false;
        text = length_seconds_fp_text(entry.length, buffer);
        return true;
    case special_field::path:
        text = entry.location;
        return true;
    case special_field::location:
        text = file_location(entry);
        return true;
    case special_field::filename:
        text = path_parts::file_stem(file_location(entry));
        return true;
    case special_field::filename_ext:
        text = path_parts::file_name(file_location(entry));
        return true;
    case special_field::directoryname:
        text = path_parts::directory_name(file_location(entry), 1);
        return true;
    case special_field::playlist_number:
        // Rejecting numbers below 1 also upholds the precondition of playlist_number_text.
        if (context.playlist_number < 1) return false;
        text = playlist_number_text(context.playlist_number, context.playlist_total, buffer);
        return true;
    case special_field::playlist_total:
        if (context.playlist_total < 1) return false;
        text = make_text(buffer, write_number(buffer.bytes, end, context.playlist_total));
        return true;
    case special_field::album_artist:
        // The order of the list is the order of preference. The test is for presence, so the first
        // field found supplies the text whatever it contains.
        for (const std::string_view name : album_artist_fields) {
            if (const auto value = entry.find_field(name)) {
                text = *value;
                return true;
            }
        }
        return false;
    case special_field::year:
        // The year tag is passed on as it stands, with no test for four digits; only the date goes
        // through year_of.
        if (const auto value = entry.find_field("year")) {
            text = *value;
            return true;
        }
        if (const auto date = entry.find_field("date")) {
            // A date with no four-digit run counts as an absent year. In that case `text` has been
            // set to empty although the answer is false.
            text = year_of(*date);
            return !text.empty();
        }
        return false;
    }
    return false;
}

}  // namespace vantory::player
