#pragma once
// The direct path of a compiled script: the formats' own scripts are fields, literal text,
// optional sections, a choice between fields ($if, $if2, $if3) and the escaping of a field by
// $replace, and such a script is run as a flat list of copies instead of a walk over its tree.
// Parts that do not read the entry ($tab(), $char(31), literal text, ...) are run once when
// compiling and kept as their text. Anything else (any other function of a field's text,
// $meta) leaves the whole script to the interpreter.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/title_format/program.h"

namespace vantory::player {

class direct_path {
public:
    // Answers the direct path of `program`, or null when the script needs the interpreter.
    static std::unique_ptr<const direct_path> make(const title_format_program& program);

    // Replaces `out` with the script's text for `context` and sets `truth`, exactly as the
    // interpreter does, and answers true. Answers false, `out` and `truth` unspecified, for an
    // entry whose text would reach the interpreter's limits: run the interpreter for it then.
    bool evaluate(const title_format_context& context, std::string& out, bool& truth) const;

private:
    enum class step_kind : uint8_t {
        constant,       // pool[offset, +length), with `truth`; the interpreter writes `cost` bytes for it
        field,          // the field named pool[offset, +length)
        special_field,  // `code` is a special_field
        optional_value,  // "[text %field% text]": sources[offset + 1] between the constants at offset
                         // and offset + 2 (both false), all only when the field is there
        section_start,  // an optional section: kept only when something in it is true
        section_end,
        first_true,     // $if2, $if3, $if(x,x,y): the first of sources[offset, +length) that is true, else the last
        choose,         // $if: sources[offset] decides between sources[offset + 1] and sources[offset + 2]
                        // (length 3), or sources[offset + 1] and nothing (length 2)
        replace,        // $replace: the first true of sources[offset, +code), each search text and its
                        // replacement after them up to sources[offset + length)
    };
    // One step of a line, or one source of a choice (a constant, field or special field).
    struct step {
        step_kind kind;
        bool truth;
        uint16_t code;
        uint32_t offset;
        uint32_t length;
        uint32_t cost;
    };

    class builder;

    std::vector<step> steps_;
    std::vector<step> sources_;
    std::string pool_;  // constant texts and field names
};

}  // namespace vantory::player
