#include "extras/entry_fields.h"

#include <cmath>

#include "export/line_text.h"
#include "export/playlist_location.h"
#include "kit/utf8.h"

namespace vantory::extras {

// The player keeps control characters out of tag values, not out of file names: a separator
// in a file name becomes a space here, as `split_entry_fields` makes every other control byte,
// so that it cannot end its field early. The location is escaped instead, to be kept whole.
const char* const entry_fields_spec =
    "[" VANTORY_LOCATION_FIELD_SPEC "]$char(31)"
    "[%artist%]$char(31)[%title%]$char(31)"
    "[%album%]$char(31)[%tracknumber%]$char(31)[%discnumber%]$char(31)"
    "[$if2(%_length_seconds_fp%,%_length_seconds%)]$char(31)[$replace(%_filename%,$char(31),' ')]$char(31)"
    "[%comment%]$char(31)[%grouping%]$char(31)[%playlist title%]$char(31)[%playlist creator%]$char(31)"
    "[$replace(%cue sheet%,'%','%25',$char(31),'%1F',$char(3),'%03')]$char(31)[%cue start%]";

namespace {

constexpr char field_separator = '\x1f';
constexpr char replacement_character[] = "\xEF\xBF\xBD";

// Answers the length of the UTF-8 sequence in shortest form at the start of `text` (0 when
// there is none) and whether every format may carry its character: no surrogate, nothing
// above U+10FFFF, not U+FFFE or U+FFFF.
int32_t sequence_length(const char* text, bool& allowed) {
    const utf8_sequence sequence = decode_utf8_sequence(text);
    if (sequence.length == 0) return 0;
    char shortest[6];
    if (encode_utf8(sequence.value, shortest) != sequence.length) return 0;
    const uint32_t value = sequence.value;
    allowed = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF) && value != 0xFFFE && value != 0xFFFF;
    return sequence.length;
}

}  // namespace

bool append_plain(const char* text, int32_t length, growable_string& out) {
    const char* const end = text + length;
    const char* run = text;  // ordinary bytes are copied in runs
    const auto flush = [&](const char* at) { return at == run || out.append_bytes(run, int32_t(at - run)); };
    for (const char* at = text; at < end;) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte >= 0x20 && byte < 0x80) {
            ++at;
            continue;
        }
        if (byte < 0x20) {
            if (!flush(at) || !out.append_bytes(" ", 1)) return false;
            run = ++at;
            continue;
        }
        bool allowed = false;
        int32_t sequence = sequence_length(at, allowed);
        if (sequence > end - at) sequence = 0;
        if (sequence > 0 && allowed) {
            at += sequence;
            continue;
        }
        // A character no format may carry is replaced whole, a byte that is no UTF-8 alone.
        if (!flush(at) || !out.append_bytes(replacement_character, 3)) return false;
        at += sequence > 0 ? sequence : 1;
        run = at;
    }
    return flush(end);
}

bool split_entry_fields(const string_buffer& line, entry_fields& out) {
    out.storage_.clear();
    out.location_.clear();
    out.cue_sheet_.clear();
    // The fields' offsets first: the storage may move while it grows.
    int32_t starts[entry_field_count] = {};
    int32_t lengths[entry_field_count] = {};
    if (!out.storage_.reserve(line.get_length() + entry_field_count)) return false;
    const char* const text = line.get_text();
    const int32_t line_length = line.get_length();
    growable_string scratch;
    int32_t from = 0;
    for (int32_t field = 0; field < entry_field_count; ++field) {
        starts[field] = out.storage_.get_length();
        if (from <= line_length) {
            int32_t to = line.find_byte(field_separator, from);
            if (to < 0) to = line_length;
            if (field == int32_t(entry_field::location) || field == int32_t(entry_field::cue_sheet)) {
                // Escaped, it holds no colour-code mark: its bytes come back whole.
                growable_string& bytes = field == int32_t(entry_field::location) ? out.location_ : out.cue_sheet_;
                if (!decode_location_field(text + from, to - from, bytes) ||
                    !append_plain(bytes.get_text(), bytes.get_length(), out.storage_)) {
                    return false;
                }
            } else {
                // Bounded by the field, so that a colour span cannot run into the next one.
                const text_bytes visible = visible_bytes(text + from, to - from, scratch);
                if (!visible.text || !append_plain(visible.text, visible.length, out.storage_)) return false;
            }
            from = to + 1;
        }
        lengths[field] = out.storage_.get_length() - starts[field];
        if (!out.storage_.append_bytes("", 1)) return false;  // the field's NUL
    }
    for (int32_t field = 0; field < entry_field_count; ++field) {
        out.fields_[field] = {out.storage_.get_text() + starts[field], lengths[field]};
    }
    return true;
}

namespace {

// Answers the seconds `written` holds: digits, then maybe a point and more digits; NaN for
// anything else.
double read_seconds(const field_text& written) {
    double whole = 0.0;
    double fraction = 0.0;
    double scale = 1.0;
    bool digits = false;
    bool after_point = false;
    for (int32_t index = 0; index < written.length; ++index) {
        const char c = written.text[index];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (after_point) {
                scale /= 10.0;
                fraction += (c - '0') * scale;
            } else {
                whole = whole * 10.0 + (c - '0');
            }
        } else if (c == '.' && !after_point) {
            after_point = true;
        } else {
            return std::nan("");
        }
    }
    const double seconds = whole + fraction;
    return digits && std::isfinite(seconds) ? seconds : std::nan("");
}

}  // namespace

double entry_fields::seconds() const {
    const double seconds = read_seconds((*this)[entry_field::length]);
    return seconds > 0.0 ? seconds : std::nan("");
}

double entry_fields::start_seconds() const { return read_seconds((*this)[entry_field::cue_start]); }

bool leading_number(const field_text& text, growable_string& digits) {
    digits.clear();
    int32_t at = 0;
    if (at >= text.length || text.text[at] < '0' || text.text[at] > '9') return false;
    while (at + 1 < text.length && text.text[at] == '0' && text.text[at + 1] >= '0' && text.text[at + 1] <= '9') ++at;
    int32_t end = at;
    while (end < text.length && text.text[end] >= '0' && text.text[end] <= '9') ++end;
    digits.set(text.text + at, end - at);
    return true;
}

int64_t whole_seconds(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return -1;
    if (seconds < 1.0) return 1;
    return static_cast<int64_t>(std::fmin(std::floor(seconds), 9.0e15));
}

void append_clock(string_buffer& out, double seconds, bool with_hours) {
    const int64_t whole = seconds > 0.0 ? static_cast<int64_t>(std::fmin(std::floor(seconds), 9.0e15)) : 0;
    const auto two_digits = [&out](int64_t value) {
        const char digits[3] = {char('0' + value / 10), char('0' + value % 10), '\0'};
        out.append(digits, 2);
    };
    if (whole >= 3600 || with_hours) {
        out.append_decimal(whole / 3600);
        out.append(":", 1);
        two_digits(whole / 60 % 60);
    } else {
        out.append_decimal(whole / 60);
    }
    out.append(":", 1);
    two_digits(whole % 60);
}

void append_seconds(string_buffer& out, double seconds) {
    const int64_t milliseconds = std::llround(std::fmin(seconds, 9.0e12) * 1000.0);
    out.append_decimal(milliseconds / 1000);
    int64_t rest = milliseconds % 1000;
    if (rest == 0) return;
    char digits[5] = {'.', char('0' + rest / 100), char('0' + rest / 10 % 10), char('0' + rest % 10), '\0'};
    int32_t length = 4;
    while (digits[length - 1] == '0') --length;
    out.append(digits, length);
}

}  // namespace vantory::extras
