#include "player/title_format/direct_path.h"

#include <cstring>

#include "player/title_format/evaluation.h"
#include "player/title_format/functions.h"
#include "player/title_format/special_fields.h"
#include "player/title_format/text_search.h"

namespace vantory::player {
namespace {

// A part that does not read the entry is run once when compiling; one that writes more than
// this (a long $repeat, say) is not worth keeping as text. All of them together may write no
// more than one line's text, so compiling stays as cheap as running the script once.
constexpr std::size_t max_constant_cost = std::size_t(64) << 10;
constexpr std::size_t max_constants_cost = max_text_bytes;

// A value as the interpreter makes it, and the bytes it appends on the way.
struct value {
    std::string_view text;
    bool truth;
    std::size_t cost;
};

// The line being made: in a buffer of its own while it is short, as most lines are, and copied
// into the caller's string once at the end; in that string from the first piece that does not
// fit.
class line_under_way {
public:
    explicit line_under_way(std::string& out) : out_(out) {}

    std::size_t size() const { return in_place_ ? size_ : out_.size(); }
    // Valid until the next append.
    const char* data() const { return in_place_ ? bytes_ : out_.data(); }
    // `data` may view the line itself.
    void append(const char* data, std::size_t size) {
        if (in_place_) {
            if (size <= sizeof bytes_ - size_) {
                if (size > 0) std::memcpy(bytes_ + size_, data, size);
                size_ += size;
                return;
            }
            move_to_string();
        }
        out_.append(data, size);
    }
    void append(std::string_view piece) { append(piece.data(), piece.size()); }
    // Keeps the first `size` bytes.
    void cut(std::size_t size) {
        if (in_place_) {
            size_ = size;
        } else {
            out_.resize(size);
        }
    }
    // Drops `count` bytes from `at` on.
    void erase(std::size_t at, std::size_t count) {
        if (in_place_) {
            std::memmove(bytes_ + at, bytes_ + at + count, size_ - at - count);
            size_ -= count;
        } else {
            out_.erase(at, count);
        }
    }
    void finish() {
        if (in_place_) out_.assign(bytes_, size_);
    }

private:
    void move_to_string() {
        out_.assign(bytes_, size_);
        in_place_ = false;
    }

    std::string& out_;
    bool in_place_ = true;
    std::size_t size_ = 0;
    char bytes_[512];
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
            path_.steps_.push_back(source_of(current));
            return true;
        case node_kind::sequence:
            for (uint32_t i = 0; i < current.child_count; ++i) {
                if (!add_part(child(current, i), depth)) return false;
            }
            return true;
        case node_kind::section: {
            if (depth >= max_nesting_depth) return false;  // the compiler nests no deeper
            const std::size_t first = path_.steps_.size();
            path_.steps_.push_back({step_kind::section_start, false, 0, 0, 0, 0});
            for (uint32_t i = 0; i < current.child_count; ++i) {
                if (!add_part(child(current, i), depth + 1)) return false;
            }
            path_.steps_.push_back({step_kind::section_end, false, 0, 0, 0, 0});
            join_optional_value(first);
            return true;
        }
        case node_kind::call:
            return add_call(current);
        case node_kind::text:
        case node_kind::error:
            return false;  // text is constant; an error reading the entry is left to the interpreter
        }
        return false;
    }

    // Makes the section of steps[first, end), when it is "[text %field% text]", one step.
    void join_optional_value(std::size_t first) {
        std::vector<step>& steps = path_.steps_;
        const auto is_text = [](const step& each) { return each.kind == step_kind::constant && !each.truth; };
        std::size_t at = first + 1;
        const step none{step_kind::constant, false, 0, 0, 0, 0};
        const step prefix = is_text(steps[at]) ? steps[at++] : none;
        if (steps[at].kind != step_kind::field && steps[at].kind != step_kind::special_field) return;
        const step field = steps[at++];
        const step suffix = is_text(steps[at]) ? steps[at++] : none;
        if (at + 1 != steps.size()) return;
        steps.resize(first);
        steps.push_back({step_kind::optional_value, false, 0, uint32_t(path_.sources_.size()), 3, 0});
        path_.sources_.push_back(prefix);
        path_.sources_.push_back(field);
        path_.sources_.push_back(suffix);
    }

    bool add_call(const node& call) {
        std::vector<step> sources;
        step made{};
        if (function_at(call.code).name == "replace") {
            if (!replace_of(call, made, sources)) return false;
        } else if (!choice_of(call, made, sources)) {
            return false;
        }
        made.offset = uint32_t(path_.sources_.size());
        path_.sources_.insert(path_.sources_.end(), sources.begin(), sources.end());
        path_.steps_.push_back(made);
        return true;
    }

    // $if, $if2 and $if3 whose arguments are each one field or constant: the step, its
    // offset left to set, and its sources.
    bool choice_of(const node& call, step& made, std::vector<step>& sources) {
        const std::string_view name = function_at(call.code).name;
        const bool choose = name == "if";
        if (!choose && name != "if2" && name != "if3") return false;
        sources.resize(call.child_count);
        for (uint32_t i = 0; i < call.child_count; ++i) {
            if (!argument_source(child(call, i), sources[i])) return false;
        }
        made = {choose ? step_kind::choose : step_kind::first_true, false, 0, 0, call.child_count, 0};
        // $if(x,x,y) is $if2(x,y): x is looked up once. Both write x once more to test it, and
        // when x is false, nothing else (what $if(x,x) gives then).
        if (choose && same_field(sources[0], sources[1])) {
            made.kind = step_kind::first_true;
            sources.erase(sources.begin());
            if (sources.size() == 1) sources.push_back({step_kind::constant, false, 0, 0, 0, 0});
            made.length = uint32_t(sources.size());
        }
        return true;
    }

    // $replace of one field, or of the first true of some ($if2, $if3), by constant pairs.
    bool replace_of(const node& call, step& made, std::vector<step>& sources) {
        const uint32_t subject = child(call, 0);
        step single{};
        if (argument_source(subject, single)) {
            sources.push_back(single);
        } else {
            const node& argument = node_at(subject);
            if (argument.child_count != 1 || node_at(child(argument, 0)).kind != node_kind::call) return false;
            step choice{};
            if (!choice_of(node_at(child(argument, 0)), choice, sources) || choice.kind != step_kind::first_true) {
                return false;
            }
        }
        const auto subject_sources = uint16_t(sources.size());
        for (uint32_t i = 1; i < call.child_count; ++i) {
            step pair_part{};
            if (!constant_[child(call, i)] || !constant_source(child(call, i), pair_part)) return false;
            sources.push_back(pair_part);
        }
        made = {step_kind::replace, false, subject_sources, 0, uint32_t(sources.size()), 0};
        return true;
    }

    bool same_field(const step& one, const step& other) const {
        if (one.kind != other.kind) return false;
        if (one.kind == step_kind::special_field) return one.code == other.code;
        return one.kind == step_kind::field && std::string_view(path_.pool_).substr(one.offset, one.length) ==
                                                   std::string_view(path_.pool_).substr(other.offset, other.length);
    }

    bool argument_source(uint32_t index, step& made) {
        if (constant_[index]) return constant_source(index, made);
        const node& argument = node_at(index);
        if (argument.kind != node_kind::sequence || argument.child_count != 1) return false;
        const node& only = node_at(child(argument, 0));
        if (only.kind != node_kind::field && only.kind != node_kind::special_field) return false;
        made = source_of(only);
        return true;
    }

    step source_of(const node& field) {
        if (field.kind == node_kind::special_field) return {step_kind::special_field, false, field.code, 0, 0, 0};
        const auto offset = uint32_t(path_.pool_.size());
        path_.pool_.append(program_.pool, field.text_offset, field.text_length);
        return {step_kind::field, false, 0, offset, field.text_length, 0};
    }

    // Runs the constant node `index` as the interpreter would at any place in a line.
    bool constant_source(uint32_t index, step& made) {
        std::string text;
        const title_format_context nothing{};
        evaluation run(program_, nothing, text);
        const bool truth = run.run(index);
        constants_cost_ += run.written();
        if (run.written() > max_constant_cost || constants_cost_ > max_constants_cost) return false;
        const auto offset = uint32_t(path_.pool_.size());
        path_.pool_ += text;
        made = {step_kind::constant, truth, 0, offset, uint32_t(text.size()), uint32_t(run.written())};
        return true;
    }

    bool add_constant_step(uint32_t index) {
        step made{};
        if (!constant_source(index, made)) return false;
        // Constants side by side are one copy: their texts lie side by side in the pool.
        if (!path_.steps_.empty()) {
            step& last = path_.steps_.back();
            if (last.kind == step_kind::constant && last.offset + last.length == made.offset) {
                last.truth = last.truth || made.truth;
                last.length += made.length;
                last.cost += made.cost;
                return true;
            }
        }
        path_.steps_.push_back(made);
        return true;
    }

    const title_format_program& program_;
    direct_path& path_;
    std::vector<bool> constant_;
    std::size_t constants_cost_ = 0;  // what running the constants wrote
};

std::unique_ptr<const direct_path> direct_path::make(const title_format_program& program) {
    auto path = std::unique_ptr<direct_path>(new direct_path);
    builder parts(program, *path);
    if (!parts.build()) return nullptr;
    return path;
}

bool direct_path::evaluate(const title_format_context& context, std::string& out, bool& truth) const {
    line_under_way line(out);
    struct open_section {
        std::size_t start;
        bool outer_truth;
    };
    open_section open[max_nesting_depth + 1];
    std::size_t depth = 0;
    bool current = false;  // the truth of the innermost open sequence
    // The bytes appended, cut text included, and a value tested and then kept counted once.
    // The interpreter's text never grows past this, and it writes at most twice this in all:
    // while this stays within max_text_bytes, none of its limits can have cut anything.
    std::size_t appended = 0;
    special_field_buffer buffer;

    // The value of `from` as the interpreter makes it.
    const auto read = [&](const step& from) -> value {
        switch (from.kind) {
        case step_kind::field:
            if (const auto found = context.entry.find_field({pool_.data() + from.offset, from.length})) {
                return {*found, true, found->size()};
            }
            return {"?", false, 1};
        case step_kind::special_field: {
            std::string_view text;
            if (special_field_text(static_cast<special_field>(from.code), context, buffer, text)) {
                return {text, true, text.size()};
            }
            return {"?", false, 1};
        }
        default:
            return {{pool_.data() + from.offset, from.length}, from.truth, from.cost};
        }
    };
    // The first true of sources[first, +count), else the last.
    const auto first_true = [&](uint32_t first, uint32_t count) -> value {
        for (uint32_t i = 0;; ++i) {
            const value made = read(sources_[first + i]);
            if (made.truth || i + 1 == count) return made;
            appended += made.cost;  // written, then cut
        }
    };
    const auto put = [&](const value& made) {
        line.append(made.text);
        appended += made.cost;
        current = current || made.truth;
    };

    for (const step& each : steps_) {
        switch (each.kind) {
        case step_kind::constant:
            line.append(pool_.data() + each.offset, each.length);
            appended += each.cost;
            current = current || each.truth;
            break;
        case step_kind::field:
        case step_kind::special_field:
            put(read(each));
            break;
        case step_kind::optional_value: {
            const step& prefix = sources_[each.offset];
            const step& suffix = sources_[each.offset + 2];
            const value made = read(sources_[each.offset + 1]);
            appended += prefix.cost + made.cost + suffix.cost;
            if (made.truth) {
                if (prefix.length > 0) line.append(pool_.data() + prefix.offset, prefix.length);
                line.append(made.text);
                if (suffix.length > 0) line.append(pool_.data() + suffix.offset, suffix.length);
                current = true;
            }
            break;
        }
        case step_kind::section_start:
            open[depth++] = {line.size(), current};
            current = false;
            break;
        case step_kind::section_end: {
            const open_section& closing = open[--depth];
            if (!current) line.cut(closing.start);
            current = closing.outer_truth || current;
            break;
        }
        case step_kind::first_true:
            put(first_true(each.offset, each.length));
            break;
        case step_kind::replace: {
            // As $replace does it, in the output: the subject, then each pair's result behind
            // it, moved into its place.
            const std::size_t start = line.size();
            const value subject = first_true(each.offset, each.code);
            put(subject);
            for (uint32_t at = each.offset + each.code; at + 1 < each.offset + each.length; at += 2) {
                const step& search = sources_[at];
                const step& replacement = sources_[at + 1];
                appended += search.cost + replacement.cost;
                if (search.length == 0) continue;
                const std::string_view search_text(pool_.data() + search.offset, search.length);
                const std::size_t result_start = line.size();
                for (std::size_t from = 0;;) {
                    const std::string_view subject_text(line.data() + start, result_start - start);
                    const std::size_t found = find_text(subject_text, search_text, from);
                    if (found == std::string_view::npos) {
                        line.append(subject_text.data() + from, subject_text.size() - from);
                        break;
                    }
                    line.append(subject_text.data() + from, found - from);
                    line.append(pool_.data() + replacement.offset, replacement.length);
                    from = found + search.length;
                }
                appended += line.size() - result_start;
                line.erase(start, result_start - start);
            }
            break;
        }
        case step_kind::choose: {
            const value condition = read(sources_[each.offset]);
            appended += condition.cost;  // run for its truth alone
            if (condition.truth) {
                put(read(sources_[each.offset + 1]));
            } else if (each.length == 3) {
                put(read(sources_[each.offset + 2]));
            }
            break;
        }
        }
    }
    if (appended > max_text_bytes) return false;
    line.finish();
    truth = current;
    return true;
}

}  // namespace vantory::player
