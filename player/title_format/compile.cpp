// The compiler: one recursive-descent pass over the script that builds the node arrays. Errors
// become error nodes at their place, so the script always runs; nesting is bounded so neither
// this pass nor an evaluation can exhaust the stack.
#include <utility>

#include "player/text/ascii.h"
#include "player/title_format/direct_path.h"
#include "player/title_format/functions.h"
#include "player/title_format/program.h"
#include "player/title_format/special_fields.h"
#include "player/title_format/utf8_text.h"

namespace vantory::player {
namespace {

// Where a sequence is read, which decides what ends it.
enum class context { top, section, argument };

// The first character outside this set ends a function name; in a well-formed call that is the
// opening parenthesis.
bool is_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }

// Each parse method starts with `at_` on the character that opens its construct and leaves it
// behind what it consumed. Sections and calls go back into parse_sequence one level deeper, and a
// node is added once its children exist.
class compiler {
public:
    compiler(std::string_view script, title_format_program& program) : script_(script), program_(program) {}

    void compile() {
        program_.root = parse_sequence(context::top, 0);
        if (!program_.result.ok) {
            // Errors are recorded in bytes while parsing and converted once here to characters: in
            // "é]" the stray bracket is at byte 2, which becomes offset 1.
            const std::size_t byte = std::size_t(program_.result.offset);
            program_.result.offset = int32_t(utf8_text::count_chars(script_.substr(0, byte)));
        }
    }

    // A script too long for the node arrays' offsets compiles to its error alone.
    void refuse_as_too_long() {
        std::vector<uint32_t> children;
        // The error is wrapped in a sequence so that the root has the same kind as after a normal
        // compile.
        children.push_back(error_node(0, "script too long", {}));
        program_.root = add_node(node_kind::sequence, 0, children);
        program_.result.offset = 0;
    }

private:
    uint32_t add_node(node_kind kind, uint16_t code, const std::vector<uint32_t>& children, uint32_t text_offset = 0,
                      uint32_t text_length = 0) {
        // The start of the child range is taken before the insert below. Since nested nodes have
        // copied their lists by then, each node's children stay contiguous, and a child's index is
        // lower than its parent's; direct_path's marking of constants relies on that order.
        const node made{kind, code, text_offset, text_length, uint32_t(program_.children.size()),
                        uint32_t(children.size())};
        program_.children.insert(program_.children.end(), children.begin(), children.end());
        program_.nodes.push_back(made);
        return uint32_t(program_.nodes.size() - 1);
    }

    uint32_t pool_offset() const { return uint32_t(program_.pool.size()); }

    // Adds literal text to `children`, joining it to a text node just before it.
    void add_text(std::vector<uint32_t>& children, std::string_view text) {
        if (text.empty()) return;
        if (!children.empty()) {
            node& last = program_.nodes[children.back()];
            // Joining works only while the last text still ends at the end of the pool; after
            // that, other bytes lie between the two pieces. Thus "it''s", read as three pieces,
            // becomes the single text node "it's".
            if (last.kind == node_kind::text && last.text_offset + last.text_length == pool_offset()) {
                program_.pool.append(text);
                last.text_length += uint32_t(text.size());
                return;
            }
        }
        const uint32_t offset = pool_offset();
        program_.pool.append(text);
        children.push_back(add_node(node_kind::text, 0, {}, offset, uint32_t(text.size())));
    }

    // Records the error (the first one becomes the result) and answers its node.
    uint32_t error_node(std::size_t at, const std::string& description, const std::vector<uint32_t>& children) {
        // First means first noticed, not leftmost: in "[%a" the missing % at byte 1 is recorded
        // before the missing ] at byte 0, since the section is judged after its content.
        if (program_.result.ok) {
            program_.result.ok = false;
            program_.result.offset = int32_t(at);  // a byte offset until compile() converts it
            program_.result.description = description;
        }
        const uint32_t offset = pool_offset();
        program_.pool += '[';
        program_.pool += description;
        program_.pool += ']';
        return add_node(node_kind::error, 0, children, offset, pool_offset() - offset);
    }

    bool ends_plain_text(char c, context where) const {
        switch (c) {
        case '%':
        case '\'':
        case '[':
        case ']':
        case '$':
            return true;
        // Commas and closing parentheses are special directly in an argument alone. Inside a
        // section they are text again, so $if(%a%,[b,c]) has two arguments.
        case ',':
        case ')':
            return where == context::argument;
        default:
            return false;
        }
    }

    // Reads up to the end of the script, or to what ends `where` (left unread).
    uint32_t parse_sequence(context where, int depth) {
        std::vector<uint32_t> children;
        while (at_ < script_.size()) {
            const char c = script_[at_];
            if (c == ']' && where == context::section) break;
            if ((c == ',' || c == ')') && where == context::argument) break;
            // Every case must move `at_` forward or the loop would not end. The default case does
            // so because its first character is never one that ends plain text here.
            switch (c) {
            case '%':
                parse_field(children);
                break;
            case '\'':
                parse_quote(children);
                break;
            case '[':
                children.push_back(parse_section(depth));
                break;
            case ']':
                children.push_back(error_node(at_, "unexpected ]", {}));
                ++at_;
                break;
            case '$':
                children.push_back(parse_call(depth));
                break;
            default: {
                const std::size_t start = at_;
                while (at_ < script_.size() && !ends_plain_text(script_[at_], where)) ++at_;
                add_text(children, script_.substr(start, at_ - start));
            }
            }
        }
        return add_node(node_kind::sequence, 0, children);
    }

    void parse_field(std::vector<uint32_t>& children) {
        const std::size_t start = at_;
        // The search looks at nothing but percent signs: quotes, brackets and commas before the
        // next one belong to the name.
        const std::size_t close = script_.find('%', start + 1);
        if (close == std::string_view::npos) {
            children.push_back(error_node(start, "missing closing %", {}));
            // Passes over the % alone, so what follows is still parsed: "%a[b]" gives the error,
            // then the text a and a section.
            ++at_;
            return;
        }
        at_ = close + 1;
        if (close == start + 1) {
            children.push_back(error_node(start, "empty field name", {}));
            return;
        }
        std::string name(script_.substr(start + 1, close - start - 1));
        // Lowered before the lookup and before it goes into the pool, so %Artist% and %ARTIST%
        // make the same field node.
        for (char& c : name) c = lower_ascii(c);
        special_field special{};
        if (find_special_field(name, special)) {
            children.push_back(add_node(node_kind::special_field, uint16_t(special), {}));
            return;
        }
        const uint32_t offset = pool_offset();
        program_.pool += name;
        children.push_back(add_node(node_kind::field, 0, {}, offset, uint32_t(name.size())));
    }

    void parse_quote(std::vector<uint32_t>& children) {
        const std::size_t start = at_++;
        // Two quotes with nothing between them stand for one apostrophe, not for an empty quoted
        // text.
        if (at_ < script_.size() && script_[at_] == '\'') {
            add_text(children, "'");
            ++at_;
            return;
        }
        while (true) {
            const std::size_t close = script_.find('\'', at_);
            if (close == std::string_view::npos) {
                // The unclosed text goes into a list of its own, to become a child of the error
                // node and not a sibling in the caller's sequence.
                std::vector<uint32_t> rest;
                add_text(rest, script_.substr(at_));
                at_ = script_.size();
                children.push_back(error_node(start, "missing closing '", rest));
                return;
            }
            add_text(children, script_.substr(at_, close - at_));
            at_ = close + 1;
            // A doubled quote inside quoted text is an apostrophe and the quote goes on: 'a''b'
            // gives a'b.
            if (at_ < script_.size() && script_[at_] == '\'') {
                add_text(children, "'");
                ++at_;
                continue;
            }
            return;
        }
    }

    uint32_t parse_section(int depth) {
        const std::size_t start = at_;
        // Checked while `at_` is still on the bracket, because skip_too_deep has to count the
        // opening one itself.
        if (depth >= max_nesting_depth) return skip_too_deep(start);
        ++at_;
        const uint32_t content = parse_sequence(context::section, depth + 1);
        // A section's sequence stops at ] or at the end of the script, so anything left here must
        // be the bracket.
        if (at_ < script_.size()) {
            ++at_;  // the closing ]
            return add_node(node_kind::section, 0, {content});
        }
        return error_node(start, "missing closing ]", {content});
    }

    uint32_t parse_call(int depth) {
        const std::size_t start = at_++;
        const std::size_t name_start = at_;
        while (at_ < script_.size() && is_name_char(script_[at_])) ++at_;
        std::string name(script_.substr(name_start, at_ - name_start));
        for (char& c : name) c = lower_ascii(c);
        if (name.empty()) return error_node(start, "missing function name after $", {});
        if (at_ >= script_.size() || script_[at_] != '(') return error_node(start, "missing ( after $" + name, {});
        if (depth >= max_nesting_depth) return skip_too_deep(start);
        ++at_;
        std::vector<uint32_t> arguments;
        bool closed = false;
        // Handled apart because the loop below reads at least one argument: $f() has none, while
        // $f(,) has two empty ones.
        if (at_ < script_.size() && script_[at_] == ')') {
            closed = true;
            ++at_;
        }
        while (!closed && at_ < script_.size()) {
            arguments.push_back(parse_sequence(context::argument, depth + 1));
            if (at_ >= script_.size()) break;
            // The sequence stopped at a comma or a closing parenthesis; either is consumed, and a
            // comma leaves `closed` false for another round.
            closed = script_[at_++] == ')';
        }
        if (!closed) {
            // The arguments still render, separated as they were written.
            std::vector<uint32_t> content;
            for (std::size_t i = 0; i < arguments.size(); ++i) {
                if (i > 0) add_text(content, ",");
                content.push_back(arguments[i]);
            }
            return error_node(start, "missing ) for $" + name, content);
        }
        // Looked up after the arguments are read, so a wrong call is passed over as a whole and
        // errors inside it are recorded first. The argument nodes then stay in the arrays without
        // a parent.
        const int function = find_function(name);
        if (function < 0) return error_node(start, "unknown function: " + name, {});
        const function_entry& entry = function_at(uint16_t(function));
        // The functions index their arguments without checking the count, so a call with a wrong
        // number must not become a call node.
        if (!accepts_argument_count(entry, uint32_t(arguments.size()))) {
            return error_node(start, "$" + name + " " + describe_argument_counts(entry), {});
        }
        return add_node(node_kind::call, uint16_t(function), arguments);
    }

    // Skips the construct opening at `start` up to its matching close, counting brackets and
    // parentheses outside quotes, without descending any further.
    uint32_t skip_too_deep(std::size_t start) {
        // Reaches 1 at the opening bracket and 0 at its match: "[a(b)]c" stops before c. Without a
        // match the rest of the script is skipped. A doubled quote flips `quoted` twice and so
        // changes nothing.
        int open = 0;
        bool quoted = false;
        for (; at_ < script_.size(); ++at_) {
            const char c = script_[at_];
            if (c == '\'') {
                quoted = !quoted;
            } else if (quoted) {
                continue;
            } else if (c == '[' || c == '(') {
                ++open;
            } else if ((c == ']' || c == ')') && --open == 0) {
                ++at_;
                break;
            }
        }
        return error_node(start, "nesting too deep", {});
    }

    std::string_view script_;
    title_format_program& program_;
    // The next unread byte of the script, shared by all parse methods.
    std::size_t at_ = 0;
};

}  // namespace

title_format_script compile_title_format(std::string_view script) {
    auto program = std::make_shared<title_format_program>();
    compiler parts(script, *program);
    if (script.size() > max_script_bytes) {
        parts.refuse_as_too_long();
    } else {
        parts.compile();
    }
    // Needs the finished node arrays, and must come before the program is moved away below. Null
    // when some part of the script needs the interpreter.
    std::shared_ptr<const direct_path> direct = direct_path::make(*program);
    return title_format_script(std::move(program), std::move(direct));
}

}  // namespace vantory::player
