// Parts of a path given as an argument; each is as true as the path.
#include "player/title_format/functions.h"
#include "player/title_format/path_parts.h"

namespace vantory::player {
namespace {

// Runs the path argument and keeps the part that `pick` answers, a view into the path.
template <class Pick>
bool keep_part(evaluation& run, call_arguments arguments, Pick pick) {
    const std::size_t start = run.mark();
    const bool truth = run.run(arguments[0]);
    const std::size_t path_end = run.mark();
    const int64_t level = arguments.count > 1 ? run.run_number(arguments[1]) : 1;
    const std::string_view path = run.text(start, path_end);
    const std::string_view part = pick(path, level);
    // An empty part may not point into the path at all.
    const std::size_t begin = part.empty() ? start : start + std::size_t(part.data() - path.data());
    run.keep(start, begin, begin + part.size());
    return truth;
}

}  // namespace

bool function_directory(evaluation& run, call_arguments arguments) {
    return keep_part(run, arguments, path_parts::directory_name);
}

bool function_ext(evaluation& run, call_arguments arguments) {
    return keep_part(run, arguments, [](std::string_view path, int64_t) { return path_parts::extension(path); });
}

bool function_filename(evaluation& run, call_arguments arguments) {
    return keep_part(run, arguments, [](std::string_view path, int64_t) { return path_parts::file_stem(path); });
}

}  // namespace vantory::player
