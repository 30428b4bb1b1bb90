// String functions: each runs its first argument onto the output and reshapes it there, and
// is as true as that argument.
#include "player/title_format/functions.h"
#include "player/title_format/text_search.h"
#include "player/title_format/utf8_text.h"

namespace vantory::player {
namespace {

// Works on single bytes and knows ASCII white space only. The bytes of longer UTF-8 characters are
// all above that range, so trimming by this test cannot split one.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The first character of the optional pad argument `index`, or a space.
struct pad_character {
    // Four bytes hold the longest UTF-8 character; only the first `length` of them count.
    char bytes[4] = {' '};
    std::size_t length = 1;
    std::string_view text() const { return {bytes, length}; }
};

// The argument is evaluated onto the end of the output like any other, and its first character is
// copied into `pad` before the cut removes it. The caller's text before `start` stays as it was.
// An argument with empty text leaves the default space.
pad_character read_pad_character(evaluation& run, call_arguments arguments, uint32_t index) {
    pad_character pad;
    if (arguments.count <= index) return pad;
    const std::size_t start = run.mark();
    run.run(arguments[index]);
    const std::string_view text = run.text_from(start);
    if (!text.empty()) {
        pad.length = utf8_text::decode_at(text, 0).length;
        for (std::size_t i = 0; i < pad.length; ++i) pad.bytes[i] = text[i];
    }
    run.cut(start);
    return pad;
}

// Cuts the text from `start` to its first `count` characters.
void cut_to_chars(evaluation& run, std::size_t start, int64_t count) {
    run.cut(start + utf8_text::byte_offset_of_char(run.text_from(start), count));
}

// Where $pad, $pad_right and $padcut put the pad characters; $padcut also cuts the text first.
enum class pad_side { after, before, after_cut };

// Runs the first argument and pads it with the optional third argument's first character up
// to the second argument's width in characters.
bool pad_to_width(evaluation& run, call_arguments arguments, pad_side side) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    const int64_t width = run.run_number(arguments[1]);
    // The pad argument has left the output again by now, so the cut, the count and `text_end`
    // below concern the first argument's text.
    const pad_character pad = read_pad_character(run, arguments, 2);
    if (side == pad_side::after_cut) cut_to_chars(run, start, width);
    const std::size_t length = utf8_text::count_chars(run.text_from(start));
    // The test for width <= 0 must come first: cast to unsigned, a width of -1 would become a huge
    // number and ask for padding.
    if (width <= 0 || uint64_t(width) <= length) return truth;
    const std::size_t text_end = run.mark();
    run.append(pad.text(), width - int64_t(length));
    // Padding is appended behind the text in either case; for padding on the left it is then moved
    // in front. "ab" with width 5 and pad "." becomes "ab..." and then "...ab".
    if (side == pad_side::before) run.move_tail_to(start, text_end);
    return truth;
}

template <class Transform>
bool transform_in_place(evaluation& run, call_arguments arguments, Transform transform) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    // The transform gets only the two ends of the text and cannot resize the output, so it must
    // rewrite the text within the same bytes. It is not called for an empty text.
    if (run.mark() > start) transform(run.data() + start, run.data() + run.mark());
    return truth;
}

}  // namespace

bool function_len(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    // The text has to be counted before the cut, which drops it to make room for the number.
    const std::size_t length = utf8_text::count_chars(run.text_from(start));
    run.cut(start);
    run.append_number(int64_t(length));
    return truth;
}

bool function_left(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    cut_to_chars(run, start, run.run_number(arguments[1]));
    return truth;
}

bool function_right(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    const int64_t count = run.run_number(arguments[1]);
    const std::string_view text = run.text_from(start);
    const std::size_t length = utf8_text::count_chars(text);
    // A count of 0 or less skips everything and one at or above the length skips nothing. Settling
    // these first means the subtraction sees only counts between them, so it cannot overflow: 5
    // characters with count 2 skip 3.
    const int64_t skipped = count <= 0 ? int64_t(length) : count >= int64_t(length) ? 0 : int64_t(length) - count;
    run.keep(start, start + utf8_text::byte_offset_of_char(text, skipped), run.mark());
    return truth;
}

bool function_pad(evaluation& run, call_arguments arguments) { return pad_to_width(run, arguments, pad_side::after); }

bool function_pad_right(evaluation& run, call_arguments arguments) {
    return pad_to_width(run, arguments, pad_side::before);
}

bool function_padcut(evaluation& run, call_arguments arguments) {
    return pad_to_width(run, arguments, pad_side::after_cut);
}

bool function_upper(evaluation& run, call_arguments arguments) {
    return transform_in_place(run, arguments, utf8_text::upper_in_place);
}

bool function_lower(evaluation& run, call_arguments arguments) {
    return transform_in_place(run, arguments, utf8_text::lower_in_place);
}

bool function_caps(evaluation& run, call_arguments arguments) {
    return transform_in_place(run, arguments, utf8_text::capitalize_in_place);
}

bool function_trim(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    std::size_t begin = start;
    std::size_t end = run.mark();
    // Viewed from offset 0 of the whole output, so that `begin` and `end` are output offsets and
    // can go to keep unchanged. For a text of white space alone `begin` reaches `end` and nothing
    // is kept.
    const std::string_view all = run.text(0, end);
    while (begin < end && is_space(all[begin])) ++begin;
    while (end > begin && is_space(all[end - 1])) --end;
    run.keep(start, begin, end);
    return truth;
}

bool function_repeat(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    const int64_t count = run.run_number(arguments[1]);
    if (count <= 0) {
        run.cut(start);
    } else {
        // One copy is already on the output, so a count of 3 appends 2 more and a count of 1
        // appends none.
        run.append(run.text_from(start), count - 1);
    }
    return truth;
}

bool function_insert(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    const std::size_t inserted = run.mark();
    run.run(arguments[1]);
    const int64_t position = run.run_number(arguments[2]);
    // The position is measured in the first argument's text alone, though the inserted text
    // already follows it. With "abcd", "X" and 2 the output holds "abcdX"; the tail "X" then moves
    // to offset 2, giving "abXcd".
    const std::size_t at = start + utf8_text::byte_offset_of_char(run.text(start, inserted), position);
    run.move_tail_to(at, inserted);
    return truth;
}

bool function_strstr(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    const std::size_t needle_start = run.mark();
    run.run(arguments[1]);
    const std::string_view haystack = run.text(start, needle_start);
    const std::string_view needle = run.text_from(needle_start);
    int64_t position = 0;
    // find_text must not be given an empty needle, so an empty one leaves the position at 0, the
    // same as not found.
    if (!needle.empty()) {
        const std::size_t found = find_text(haystack, needle, 0);
        // The match is a byte offset, so the characters before it are counted: in "éa" the "a" is
        // at byte 2, after one character, and the position is 2.
        if (found != std::string_view::npos) position = int64_t(utf8_text::count_chars(haystack.substr(0, found))) + 1;
    }
    // Both texts are views of the output, so the position has to be complete before this cut.
    run.cut(start);
    run.append_number(position);
    return truth;
}

bool function_replace(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    // Each pass replaces the subject at `start` with its result, which the next pass then
    // searches: "ab" with a by b, then b by c, becomes "bb" and then "cc".
    for (uint32_t pair = 1; pair + 1 < arguments.count; pair += 2) {
        // Layout at the end of the output: subject, search text, replacement, then the result.
        const std::size_t search_start = run.mark();
        run.run(arguments[pair]);
        const std::size_t replacement_start = run.mark();
        run.run(arguments[pair + 1]);
        const std::size_t result_start = run.mark();
        const std::size_t search_length = replacement_start - search_start;
        // An empty search text leaves the subject as it is and drops the replacement too. In the
        // loop below it would never move `from` forward.
        if (search_length == 0) {
            run.cut(search_start);
            continue;
        }
        const std::size_t limit = run.limit();
        // Subject, search text and replacement still lie before the result and would use up its
        // room. With 10, 2 and 3 bytes the limit rises by 15, so the result may grow as long as if
        // it began at `start`. The old limit returns once the result is complete.
        run.set_limit(limit + (result_start - start));
        std::size_t from = 0;
        while (true) {
            // Views are taken afresh: the appends below may move the output.
            const std::string_view subject = run.text(start, search_start);
            const std::size_t found = find_text(subject, run.text(search_start, replacement_start), from);
            if (found == std::string_view::npos) {
                run.append(subject.substr(from));
                break;
            }
            run.append(subject.substr(from, found - from));
            run.append(run.text(replacement_start, result_start));
            // The search goes on after the match in the subject and never looks at replaced text,
            // so replacing "a" by "aa" ends; matches do not overlap, and "aaa" with "aa" by "b"
            // gives "ba".
            from = found + search_length;
        }
        run.set_limit(limit);
        run.keep(start, result_start, run.mark());
    }
    return truth;
}

}  // namespace vantory::player
