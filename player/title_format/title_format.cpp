#include "player/title_format/title_format.h"

#include <utility>

#include "player/title_format/evaluation.h"
#include "player/title_format/program.h"

namespace vantory::player {

title_format_script::title_format_script() = default;

title_format_script::title_format_script(std::shared_ptr<const title_format_program> program)
    : program_(std::move(program)) {}

const compile_result& title_format_script::result() const {
    static const compile_result empty_script_result;
    return program_ ? program_->result : empty_script_result;
}

bool title_format_script::evaluate(const title_format_context& context, std::string& out) const {
    out.clear();
    if (!program_) return false;
    evaluation run(*program_, context, out);
    return run.run_script();
}

}  // namespace vantory::player
