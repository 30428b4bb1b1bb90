#include "player/text/natural_order.h"

#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(VANTORY_WITH_UTF8PROC)
#include <utf8proc.h>
#endif

namespace vantory::player {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

unsigned char fold_ascii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// Compares the digit runs that start at `a[i]` and `b[j]` by value and moves both indexes past
// them; answers <0, 0 or >0. Leading zeros do not count, so `007` equals `7` here.
int compare_numbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j) {
    while (i < a.size() && a[i] == '0') ++i;
    while (j < b.size() && b[j] == '0') ++j;
    const std::size_t a_start = i;
    const std::size_t b_start = j;
    while (i < a.size() && is_digit(a[i])) ++i;
    while (j < b.size() && is_digit(b[j])) ++j;
    const std::size_t a_digits = i - a_start;
    const std::size_t b_digits = j - b_start;
    if (a_digits != b_digits) return a_digits < b_digits ? -1 : 1;
    return a.substr(a_start, a_digits).compare(b.substr(b_start, b_digits));
}

// One step of the order on folded texts: digit runs by value, ASCII letters without case,
// other bytes as they are. UTF-8 keeps the code points' order when compared byte by byte.
int compare_folded(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            if (const int order = compare_numbers(a, i, b, j); order != 0) return order;
            continue;
        }
        const unsigned char x = fold_ascii(a[i]);
        const unsigned char y = fold_ascii(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    return 0;
}

#if defined(VANTORY_WITH_UTF8PROC)

// Letters the Unicode decompositions keep whole that readers take for accented letters (after
// case folding, so lower case only). Step 1 reads them as the plain letters.
const char* plain_letters_of(utf8proc_int32_t code_point) {
    switch (code_point) {
    case 0x00E6: return "ae";  // æ
    case 0x00F0: return "d";   // ð
    case 0x00F8: return "o";   // ø
    case 0x00FE: return "th";  // þ
    case 0x0111: return "d";   // đ
    case 0x0127: return "h";   // ħ
    case 0x0131: return "i";   // ı
    case 0x0142: return "l";   // ł
    case 0x0153: return "oe";  // œ
    case 0x0167: return "t";   // ŧ
    default: return nullptr;
    }
}

// The value of a decimal digit of any script (Arabic-Indic ٣, Devanagari ३, ...), or -1. Unicode
// keeps each script's digits 0 to 9 in runs of ten, side by side: counting back to the first
// digit of the region gives the value.
int digit_value(utf8proc_int32_t code_point) {
    if (code_point < 0x80 || utf8proc_category(code_point) != UTF8PROC_CATEGORY_ND) return -1;
    utf8proc_int32_t first = code_point;
    while (first > 0x80 && utf8proc_category(first - 1) == UTF8PROC_CATEGORY_ND) --first;
    return int((code_point - first) % 10);
}

void append_utf8(std::string& out, utf8proc_int32_t code_point) {
    utf8proc_uint8_t bytes[4];
    const utf8proc_ssize_t length = utf8proc_encode_char(code_point, bytes);
    out.append(reinterpret_cast<const char*>(bytes), std::size_t(length));
}

// Appends the code point folded: compatibility forms decomposed, case folded, default
// ignorable characters dropped; with `strip_accents` also the marks removed, punctuation
// lumped (’ with ') and the letters above made plain.
void append_folded(std::string& out, utf8proc_int32_t code_point, bool strip_accents) {
    constexpr utf8proc_ssize_t room = 32;
    utf8proc_int32_t parts[room];
    int boundary = 0;
    const int options = UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_CASEFOLD | UTF8PROC_IGNORE |
                        (strip_accents ? UTF8PROC_STRIPMARK | UTF8PROC_LUMP : 0);
    const utf8proc_ssize_t count =
        utf8proc_decompose_char(code_point, parts, room, static_cast<utf8proc_option_t>(options), &boundary);
    if (count < 0 || count > room) {
        append_utf8(out, code_point);  // no decomposition is that long; kept as it is if one were
        return;
    }
    for (utf8proc_ssize_t k = 0; k < count; ++k) {
        const char* plain = strip_accents ? plain_letters_of(parts[k]) : nullptr;
        const int digit = digit_value(parts[k]);
        if (digit >= 0) {
            out.push_back(char('0' + digit));  // so that its runs compare by value too
        } else if (plain) {
            out.append(plain);
        } else {
            append_utf8(out, parts[k]);
        }
    }
}

void fold(std::string_view text, std::string& without_accents, std::string& with_accents) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    utf8proc_ssize_t at = 0;
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    while (at < size) {
        utf8proc_int32_t code_point = 0;
        utf8proc_ssize_t length = utf8proc_iterate(bytes + at, size - at, &code_point);
        if (length <= 0) {
            code_point = 0xFFFD;
            length = 1;
        }
        at += length;
        append_folded(without_accents, code_point, true);
        append_folded(with_accents, code_point, false);
    }
    if (with_accents == without_accents) with_accents.clear();
}

#else

// Without utf8proc only ASCII letters are folded (while comparing); other bytes keep their
// order, so accented letters come after z.
void fold(std::string_view text, std::string& without_accents, std::string& with_accents) {
    without_accents.assign(text);
    with_accents.clear();
}

#endif

}  // namespace

natural_sort_key::natural_sort_key(std::string text) : text_(std::move(text)) {
    if (is_ascii(text_)) return;
    std::string with_accents;
    fold(text_, folded_, with_accents);
    accents_at_ = folded_.size();
    folded_ += with_accents;
}

int compare(const natural_sort_key& a, const natural_sort_key& b) {
    const std::string_view a_folded = a.folded_.empty() ? std::string_view(a.text_) : std::string_view(a.folded_);
    const std::string_view b_folded = b.folded_.empty() ? std::string_view(b.text_) : std::string_view(b.folded_);
    const std::size_t a_at = a.folded_.empty() ? a_folded.size() : a.accents_at_;
    const std::size_t b_at = b.folded_.empty() ? b_folded.size() : b.accents_at_;
    if (const int order = compare_folded(a_folded.substr(0, a_at), b_folded.substr(0, b_at)); order != 0) return order;
    // Without accents on either side the second step would compare the same texts again.
    const bool a_accents = a_at < a_folded.size();
    const bool b_accents = b_at < b_folded.size();
    if (a_accents || b_accents) {
        const std::string_view a_second = a_accents ? a_folded.substr(a_at) : a_folded.substr(0, a_at);
        const std::string_view b_second = b_accents ? b_folded.substr(b_at) : b_folded.substr(0, b_at);
        if (const int order = compare_folded(a_second, b_second); order != 0) return order;
    }
    return a.text_.compare(b.text_);
}

int natural_compare(std::string_view a, std::string_view b) {
    // ASCII alone, the usual case, needs no folded copy.
    if (is_ascii(a) && is_ascii(b)) {
        if (const int order = compare_folded(a, b); order != 0) return order;
        return a.compare(b);
    }
    return compare(natural_sort_key(std::string(a)), natural_sort_key(std::string(b)));
}

bool natural_order_folds_unicode() {
#if defined(VANTORY_WITH_UTF8PROC)
    return true;
#else
    return false;
#endif
}

}  // namespace vantory::player
