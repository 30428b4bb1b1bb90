/*
 * Ranks known names by their edit distance from a typed one, and joins names into a phrase for a
 * message. nearest_names() measures each known name twice through edit_distance(), drops what lies
 * beyond a limit set by the typed length, and keeps the ties for the lowest distance. one_of()
 * works on its own, on whatever list it is given.
 */
#include "cli/nearest_names.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace vantory::cli {

namespace {

char folded(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

std::size_t edit_distance(const std::string& a, const std::string& b) {
    // The optimal string alignment distance: three rows of the usual table suffice.
    std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    // The row for an empty beginning of `a`: reaching j characters of `b` takes j inserts. With
    // `a` empty it is also the answer.
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = folded(a[i - 1]) == folded(b[j - 1]);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
            // A swap of neighbours costs one edit on top of the row two above: "ab" to "ba" gives
            // before[0] + 1 = 1, where replacing both letters would give 2. That row exists only
            // from i = 2 on.
            if (i > 1 && j > 1 && folded(a[i - 1]) == folded(b[j - 2]) && folded(a[i - 2]) == folded(b[j - 1])) {
                current[j] = std::min(current[j], before[j - 2] + 1);
            }
        }
        // The two swaps rotate the rows: the one just filled becomes `previous`, and the oldest is
        // left in `current` to be overwritten. Hence the result is read from `previous`.
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[b.size()];
}

std::vector<std::string> nearest_names(const std::string& typed, const std::vector<std::string>& known) {
    // One or two letters are a slip away from almost anything: they suggest nothing.
    const std::size_t most = typed.size() < 3 ? 0 : std::max<std::size_t>(1, typed.size() / 3);
    std::size_t nearest = most + 1;
    std::vector<std::pair<std::size_t, std::string>> close;
    for (const std::string& name : known) {
        // Cutting the name lets an unfinished one match: "htm" is 1 edit from "HTML" but 0 from
        // its first three letters.
        const std::size_t distance =
            std::min(edit_distance(typed, name), edit_distance(typed, name.substr(0, typed.size())));
        // An empty `typed` cuts each name to nothing, at distance 0, and would match them all.
        if (typed.empty() || distance > most) continue;
        close.emplace_back(distance, name);
        nearest = std::min(nearest, distance);
    }
    std::vector<std::string> names;
    // A second pass, since the lowest distance is known only once every name is measured.
    for (auto& [distance, name] : close) {
        if (distance == nearest) names.push_back(std::move(name));
    }
    return names;
}

std::string one_of(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace vantory::cli
