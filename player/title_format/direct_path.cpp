#include "player/title_format/direct_path.h"

#include "player/title_format/evaluation.h"
#include "player/title_format/functions.h"
#include "player/title_format/special_fields.h"

namespace vantory::player {
namespace {

// A part that does not read the entry is run once when compiling; one that writes more than
// this (a long $repeat, say) is not worth keeping as text.
constexpr std::size_t max_constant_cost = std::size_t(64) << 10;

// A value as the interpreter makes it, and the bytes it appends on the way.
struct value {
    std::string_view text;
    bool truth;
    std::size_t cost;
};

}  // namespace

class direct_path::builder {
public:
    builder(const title_format_program& program, direct_path& path) : program_(program), path_(path) {}

    bool build() {
        mark_constants();
        return add_part(program_.root, 0);
    }

private:
    // A node is constant when nothing below it reads the entry: no field, no special field,
    // no $meta. Children come before their parents in the node array.
    void mark_constants() {
        constant_.assign(program_.nodes.size(), false);
        const int meta = find_function("meta");
        for (std::size_t index = 0; index < program_.nodes.size(); ++index) {
            const node& each = program_.nodes[index];
            bool constant = each.kind != node_kind::field && each.kind != node_kind::special_field &&
                            !(each.kind == node_kind::call && int(each.code) == meta);
            for (uint32_t i = 0; constant && i < each.child_count; ++i) {
                constant = constant_[program_.children[each.first_child + i]];
            }
            constant_[index] = constant;
        }
    }

    const node& node_at(uint32_t index) const { return program_.nodes[index]; }
    uint32_t child(const node& parent, uint32_t i) const { return program_.children[parent.first_child + i]; }

    // Adds the steps of node `index` of a line or a section; answers false when the node
    // needs the interpreter.
    bool add_part(uint32_t index, int depth) {
        const node& current = node_at(index);
        if (constant_[index]) return add_constant_step(index);
        switch (current.kind) {
        case node_kind::field:
        case node_kind::special_field:
            add_value_step(source_of(current));
            return true;
        case node_kind::sequence:
            for (uint32_t i = 0; i < current.child_count; ++i) {
                if (!add_part(child(current, i), depth)) return false;
            }
            return true;
        case node_kind::section:
            if (depth >= max_nesting_depth) return false;  // the compiler nests no deeper
            path_.steps_.push_back({step_kind::section_start, 0, 0});
            for (uint32_t i = 0; i < current.child_count; ++i) {
                if (!add_part(child(current, i), depth + 1)) return false;
            }
            path_.steps_.push_back({step_kind::section_end, 0, 0});
            return true;
        case node_kind::call:
            return add_choice(current);
        case node_kind::text:
        case node_kind::error:
            return false;  // text is constant; an error reading the entry is left to the interpreter
        }
        return false;
    }

    // $if, $if2 and $if3 whose arguments are each one field or constant.
    bool add_choice(const node& call) {
        const std::string_view name = function_at(call.code).name;
        const bool choose = name == "if";
        if (!choose && name != "if2" && name != "if3") return false;
        const auto first = uint32_t(path_.sources_.size());
        for (uint32_t i = 0; i < call.child_count; ++i) {
            source made{};
            if (!argument_source(child(call, i), made)) return false;
            path_.sources_.push_back(made);
        }
        path_.steps_.push_back({choose ? step_kind::choose : step_kind::first_true, first, call.child_count});
        return true;
    }

    bool argument_source(uint32_t index, source& made) {
        if (constant_[index]) return constant_source(index, made);
        const node& argument = node_at(index);
        if (argument.kind != node_kind::sequence || argument.child_count != 1) return false;
        const node& only = node_at(child(argument, 0));
        if (only.kind != node_kind::field && only.kind != node_kind::special_field) return false;
        made = source_of(only);
        return true;
    }

    source source_of(const node& field) {
        if (field.kind == node_kind::special_field) return {source_kind::special_field, false, field.code, 0, 0, 0};
        const auto offset = uint32_t(path_.pool_.size());
        path_.pool_.append(program_.pool, field.text_offset, field.text_length);
        return {source_kind::field, false, 0, offset, field.text_length, 0};
    }

    // Runs the constant node `index` as the interpreter would at any place in a line.
    bool constant_source(uint32_t index, source& made) {
        std::string text;
        const title_format_context nothing{};
        evaluation run(program_, nothing, text);
        const bool truth = run.run(index);
        if (run.written() > max_constant_cost) return false;
        const auto offset = uint32_t(path_.pool_.size());
        path_.pool_ += text;
        made = {source_kind::constant, truth, 0, offset, uint32_t(text.size()), uint32_t(run.written())};
        return true;
    }

    bool add_constant_step(uint32_t index) {
        source made{};
        if (!constant_source(index, made)) return false;
        // Constants side by side are one copy: their texts lie side by side in the pool.
        if (!path_.steps_.empty() && path_.steps_.back().kind == step_kind::value) {
            source& last = path_.sources_[path_.steps_.back().first];
            if (last.kind == source_kind::constant && last.offset + last.length == made.offset) {
                last.truth = last.truth || made.truth;
                last.length += made.length;
                last.cost += made.cost;
                return true;
            }
        }
        add_value_step(made);
        return true;
    }

    void add_value_step(const source& made) {
        path_.steps_.push_back({step_kind::value, uint32_t(path_.sources_.size()), 1});
        path_.sources_.push_back(made);
    }

    const title_format_program& program_;
    direct_path& path_;
    std::vector<bool> constant_;
};

std::unique_ptr<const direct_path> direct_path::make(const title_format_program& program) {
    auto path = std::unique_ptr<direct_path>(new direct_path);
    builder parts(program, *path);
    if (!parts.build()) return nullptr;
    return path;
}

bool direct_path::evaluate(const title_format_context& context, std::string& out, bool& truth) const {
    out.clear();
    struct open_section {
        std::size_t start;
        bool outer_truth;
    };
    open_section open[max_nesting_depth + 1];
    std::size_t depth = 0;
    bool current = false;  // the truth of the innermost open sequence
    // Every byte the interpreter would append, cut text included. While that stays within
    // max_text_bytes no limit of the interpreter's can have cut anything, and the texts agree.
    std::size_t appended = 0;
    special_field_buffer buffer;

    const auto read = [&](const source& from) -> value {
        switch (from.kind) {
        case source_kind::constant:
            return {{pool_.data() + from.offset, from.length}, from.truth, from.cost};
        case source_kind::field:
            if (const auto found = context.entry.find_field({pool_.data() + from.offset, from.length})) {
                return {*found, true, found->size()};
            }
            return {"?", false, 1};
        case source_kind::special_field: {
            std::string_view text;
            if (special_field_text(static_cast<special_field>(from.code), context, buffer, text)) {
                return {text, true, text.size()};
            }
            return {"?", false, 1};
        }
        }
        return {{}, false, 0};
    };
    const auto put = [&](const value& made) {
        out.append(made.text.data(), made.text.size());
        appended += made.cost;
        current = current || made.truth;
    };

    for (const step& each : steps_) {
        switch (each.kind) {
        case step_kind::value:
            put(read(sources_[each.first]));
            break;
        case step_kind::section_start:
            open[depth++] = {out.size(), current};
            current = false;
            break;
        case step_kind::section_end: {
            const open_section& closing = open[--depth];
            if (!current) out.resize(closing.start);
            current = closing.outer_truth || current;
            break;
        }
        case step_kind::first_true:
            for (uint32_t i = 0;; ++i) {
                const value made = read(sources_[each.first + i]);
                if (made.truth || i + 1 == each.count) {
                    put(made);
                    break;
                }
                appended += made.cost;  // written, then cut
            }
            break;
        case step_kind::choose: {
            const value condition = read(sources_[each.first]);
            appended += condition.cost;  // run for its truth alone
            if (condition.truth) {
                put(read(sources_[each.first + 1]));
            } else if (each.count == 3) {
                put(read(sources_[each.first + 2]));
            }
            break;
        }
        }
    }
    truth = current;
    return appended <= max_text_bytes;
}

}  // namespace vantory::player
