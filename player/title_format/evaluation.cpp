/*
 * Walks the node tree of a compiled script and writes its line into the caller's string. Control
 * goes from run_script to run_node, which recurses through run_children and hands calls to the
 * function table; the bodies come back through run, run_for_truth and run_number for their
 * arguments. Each node answers a truth beside its text, and that truth decides whether a section
 * stays. Text is added through append, where limit_ bounds the output's size and written_ the
 * total work; cutting text gives back room under the first but not the second.
 */
#include "player/title_format/evaluation.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "player/title_format/functions.h"
#include "player/title_format/special_fields.h"
#include "player/title_format/utf8_text.h"

namespace vantory::player {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the integer at the start of `text` after any white space; saturates at the 64-bit limits.
int64_t read_integer(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && is_space(text[at])) ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    // Accumulating downwards reaches INT64_MIN exactly, which the positive range cannot hold.
    int64_t value = 0;
    constexpr int64_t lowest = std::numeric_limits<int64_t>::min();
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // Tested before multiplying, since signed overflow is undefined. At -922337203685477580, a
        // digit 8 gives that same number as the bound and lands exactly on the lowest value, while
        // a 9 gives -922337203685477579 and saturates.
        if (value < (lowest + digit) / 10) {
            value = lowest;
        } else {
            value = value * 10 - digit;
        }
    }
    if (negative) return value;
    // The lowest value has no positive counterpart, so 9223372036854775808 becomes the maximum.
    // Text without leading digits reads as 0, and "12abc" as 12.
    return value == lowest ? std::numeric_limits<int64_t>::max() : -value;
}

}  // namespace

evaluation::evaluation(const title_format_program& program, const title_format_context& context, std::string& out)
    : program_(program), context_(context), out_(out) {}

bool evaluation::run_script() {
    limit_ = max_text_bytes;
    return run_node(program_.root);
}

// The argument may end beyond the outer limit; the call case of run_node cuts the output back once
// the body has returned.
bool evaluation::run(uint32_t index) {
    // Each argument gets room of its own, so that a full first argument cannot starve the
    // count or position a function reads after it.
    const std::size_t outer_limit = limit_;
    limit_ = mark() + max_text_bytes;
    const bool truth = run_node(index);
    limit_ = outer_limit;
    return truth;
}

bool evaluation::run_node(uint32_t index) {
    const node& current = program_.nodes[index];
    switch (current.kind) {
    case node_kind::text:
        // Literal text is never true, so a section of nothing but text disappears.
        append({program_.pool.data() + current.text_offset, current.text_length});
        return false;
    case node_kind::field: {
        const std::string_view name(program_.pool.data() + current.text_offset, current.text_length);
        // Truth follows whether the field was found, not its content: an empty value adds nothing
        // and is still true.
        if (const std::optional<std::string_view> value = context_.entry.find_field(name)) {
            append(*value);
            return true;
        }
        append("?");
        return false;
    }
    case node_kind::special_field: {
        special_field_buffer buffer;
        std::string_view value;
        if (special_field_text(static_cast<special_field>(current.code), context_, buffer, value)) {
            append(value);
            return true;
        }
        append("?");
        return false;
    }
    case node_kind::sequence:
        return run_children(current);
    case node_kind::section: {
        const std::size_t start = mark();
        // The content is one sequence: run its parts here rather than through one more call.
        const node* content = current.child_count == 1 ? &program_.nodes[program_.children[current.first_child]] : nullptr;
        // Skipping the sequence node changes only the depth of recursion, since a sequence does no
        // more than run its children.
        const bool truth = content && content->kind == node_kind::sequence ? run_children(*content) : run_children(current);
        if (!truth) cut(start);
        return truth;
    }
    case node_kind::call: {
        const bool truth = function_at(current.code)
                               .body(*this, call_arguments{program_.children.data() + current.first_child,
                                                           current.child_count});
        // Arguments run under a wider limit of their own, so a body can leave more than this call
        // may keep.
        if (out_.size() > limit_) out_.resize(utf8_text::fit_on_char_boundary(out_, limit_));
        return truth;
    }
    case node_kind::error:
        append({program_.pool.data() + current.text_offset, current.text_length});
        // The children's truth is ignored: the node answers true regardless, so an enclosing
        // section keeps its text.
        run_children(current);
        return true;
    }
    return false;
}

bool evaluation::run_children(const node& parent) {
    bool truth = false;
    for (uint32_t i = 0; i < parent.child_count; ++i) {
        if (run_node(program_.children[parent.first_child + i])) truth = true;
    }
    return truth;
}

bool evaluation::run_for_truth(uint32_t index) {
    const std::size_t start = mark();
    const bool truth = run(index);
    cut(start);
    return truth;
}

int64_t evaluation::run_number(uint32_t index) {
    bool truth = false;
    return run_number(index, truth);
}

int64_t evaluation::run_number(uint32_t index, bool& truth) {
    const std::size_t start = mark();
    truth = run(index);
    // The number must be read before the cut, because the view points into the output.
    const int64_t value = read_integer(text_from(start));
    cut(start);
    return value;
}

void evaluation::append(std::string_view piece, int64_t count) {
    if (piece.empty() || count <= 0) return;
    // The usual case, one piece well within both limits, needs none of the cutting below.
    // (std::string::append copes with a piece that views the string itself.)
    if (count == 1 && out_.size() + piece.size() <= limit_ && written_ + piece.size() <= max_written_bytes) {
        out_.append(piece.data(), piece.size());
        written_ += piece.size();
        return;
    }
    // The inner min keeps the subtraction from wrapping when the output is already past the limit.
    const std::size_t room = std::min(limit_ - std::min(limit_, out_.size()),
                                      max_written_bytes - std::min(max_written_bytes, written_));
    const std::size_t whole_pieces = static_cast<std::size_t>(std::min<uint64_t>(uint64_t(count), room / piece.size()));
    std::size_t last_piece = 0;
    if (uint64_t(whole_pieces) < uint64_t(count)) {
        // With room 7, piece "abc" and count 5, two whole pieces fit and the third is cut to its
        // first byte.
        last_piece = utf8_text::fit_on_char_boundary(piece, room - whole_pieces * piece.size());
    }
    const std::size_t total = whole_pieces * piece.size() + last_piece;
    if (total == 0) return;
    // Reserving first keeps a piece that views this output valid while it is copied.
    const bool inside = piece.data() >= out_.data() && piece.data() < out_.data() + out_.size();
    const std::size_t offset = inside ? std::size_t(piece.data() - out_.data()) : 0;
    if (out_.capacity() < out_.size() + total) out_.reserve(out_.size() + total);
    const char* source = inside ? out_.data() + offset : piece.data();
    for (std::size_t i = 0; i < whole_pieces; ++i) out_.append(source, piece.size());
    out_.append(source, last_piece);
    written_ += total;
}

void evaluation::append_number(int64_t value) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    append({digits, std::size_t(end - digits)});
}

void evaluation::cut(std::size_t from) { out_.resize(from); }

void evaluation::keep(std::size_t from, std::size_t begin, std::size_t end) {
    // The end is cut first, while the offsets still hold: from 2, begin 5 and end 8 leave bytes 5
    // to 7 at offset 2.
    out_.resize(end);
    out_.erase(from, begin - from);
}

void evaluation::move_tail_to(std::size_t at, std::size_t tail) {
    // With "abcXY", at 0 and tail 3, the result is "XYabc", without a second buffer.
    std::rotate(out_.begin() + std::ptrdiff_t(at), out_.begin() + std::ptrdiff_t(tail), out_.end());
}

}  // namespace vantory::player
