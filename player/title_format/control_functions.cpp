// $if and its kin choose a branch and answer the branch's truth; $and, $or, $not, $strcmp and
// $stricmp answer a truth and write nothing.
#include "player/title_format/functions.h"
#include "player/title_format/utf8_text.h"

namespace vantory::player {

// With two arguments a false condition writes nothing and answers false.
bool function_if(evaluation& run, call_arguments arguments) {
    if (run.run_for_truth(arguments[0])) return run.run(arguments[1]);
    return arguments.count == 3 && run.run(arguments[2]);
}

bool function_if2(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    if (run.run(arguments[0])) return true;
    // Removes what the false first argument wrote, such as the ? of a missing field, so the second
    // starts in its place.
    run.cut(start);
    return run.run(arguments[1]);
}

bool function_if3(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    for (uint32_t i = 0; i + 1 < arguments.count; ++i) {
        if (run.run(arguments[i])) return true;
        run.cut(start);
    }
    // The last argument runs outside the loop, so its text stays even when it is false. At least
    // one argument is needed, or the index would wrap.
    return run.run(arguments[arguments.count - 1]);
}

bool function_ifequal(evaluation& run, call_arguments arguments) {
    // Both numbers are worked out before either branch runs, and just one branch is run.
    const int64_t left = run.run_number(arguments[0]);
    const int64_t right = run.run_number(arguments[1]);
    return run.run(arguments[left == right ? 2 : 3]);
}

bool function_ifgreater(evaluation& run, call_arguments arguments) {
    const int64_t left = run.run_number(arguments[0]);
    const int64_t right = run.run_number(arguments[1]);
    return run.run(arguments[left > right ? 2 : 3]);
}

bool function_iflonger(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    run.run(arguments[0]);
    // Counts characters, not bytes; the text is written to the output merely to be measured, then
    // cut.
    const std::size_t length = utf8_text::count_chars(run.text_from(start));
    run.cut(start);
    const int64_t limit = run.run_number(arguments[1]);
    // A negative limit is tested first because the cast would turn -1 into a huge number; even an
    // empty text is longer than -1.
    return run.run(arguments[limit < 0 || length > uint64_t(limit) ? 2 : 3]);
}

bool function_and(evaluation& run, call_arguments arguments) {
    // Stops at the first false argument; those behind it are not run.
    for (uint32_t i = 0; i < arguments.count; ++i) {
        if (!run.run_for_truth(arguments[i])) return false;
    }
    return true;
}

bool function_or(evaluation& run, call_arguments arguments) {
    for (uint32_t i = 0; i < arguments.count; ++i) {
        if (run.run_for_truth(arguments[i])) return true;
    }
    return false;
}

bool function_not(evaluation& run, call_arguments arguments) { return !run.run_for_truth(arguments[0]); }

namespace {

template <class Equal>
bool compare_texts(evaluation& run, call_arguments arguments, Equal equal) {
    // Both texts are written side by side at the end of the output and compared there. The views
    // are taken after the second run, since appending may move the text, and the cut waits until
    // the comparison is done.
    const std::size_t start = run.mark();
    run.run(arguments[0]);
    const std::size_t middle = run.mark();
    run.run(arguments[1]);
    const bool same = equal(run.text(start, middle), run.text_from(middle));
    run.cut(start);
    return same;
}

}  // namespace

bool function_strcmp(evaluation& run, call_arguments arguments) {
    return compare_texts(run, arguments, [](std::string_view a, std::string_view b) { return a == b; });
}

bool function_stricmp(evaluation& run, call_arguments arguments) {
    return compare_texts(run, arguments, utf8_text::equal_ignoring_case);
}

}  // namespace vantory::player
