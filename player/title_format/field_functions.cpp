// Fields named by a text rather than written as %name%.
#include "player/text/ascii.h"
#include "player/title_format/functions.h"

namespace vantory::player {

bool function_meta(evaluation& run, call_arguments arguments) {
    const std::size_t start = run.mark();
    run.run(arguments[0]);
    // The name is made lower case where it was written, so looking it up allocates nothing.
    char* const name = run.data() + start;
    const std::size_t length = run.mark() - start;
    for (std::size_t i = 0; i < length; ++i) name[i] = lower_ascii(name[i]);
    const std::optional<std::string_view> value = run.context().entry.find_field({name, length});
    run.cut(start);
    if (!value) return false;
    run.append(*value);
    return true;
}

}  // namespace vantory::player
