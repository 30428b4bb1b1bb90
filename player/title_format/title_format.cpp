/*
 * Evaluates a compiled script for one entry. evaluate tries the direct path if there is one and
 * turns to the interpreter when that path declines; both write to the caller's string. The script
 * holds its program by shared pointer to const, so evaluation only reads it, and a null program
 * stands for the empty script.
 */
#include "player/title_format/title_format.h"

#include <algorithm>
#include <utility>

#include "player/title_format/direct_path.h"
#include "player/title_format/evaluation.h"
#include "player/title_format/program.h"

namespace vantory::player {

title_format_script::title_format_script() = default;

title_format_script::title_format_script(std::shared_ptr<const title_format_program> program,
                                         std::shared_ptr<const direct_path> direct)
    : program_(std::move(program)), direct_(std::move(direct)) {}

const compile_result& title_format_script::result() const {
    // Returned by reference, so it must outlive the call; its defaults report success.
    static const compile_result empty_script_result;
    return program_ ? program_->result : empty_script_result;
}

bool title_format_script::evaluate(const title_format_context& context, std::string& out) const {
    bool truth = false;
    if (direct_ && direct_->evaluate(context, out, truth)) return truth;
    return evaluate_by_interpreter(context, out);
}

bool title_format_script::evaluate_by_interpreter(const title_format_context& context, std::string& out) const {
    // Clears whatever a declined direct path left, and comes before the null test so that an empty
    // script also yields "".
    out.clear();
    if (!program_) return false;
    evaluation run(*program_, context, out);
    return run.run_script();
}

std::vector<std::string> title_format_script::field_names() const {
    std::vector<std::string> names;
    if (!program_) return names;
    for (const node& each : program_->nodes) {
        // Special fields have a node kind of their own and so drop out here.
        if (each.kind != node_kind::field) continue;
        std::string name = program_->pool.substr(each.text_offset, each.text_length);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

}  // namespace vantory::player
