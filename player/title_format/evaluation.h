#pragma once
// One evaluation of a compiled script. All text, the final line and every intermediate
// result, lives in the caller's output string: a function runs its arguments onto the end,
// reads them there and leaves only its own result behind, so nothing else is allocated.
// Offsets into the output stay valid across appends; views and pointers do not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "player/title_format/program.h"

namespace vantory::player {

// The argument sequences of one call.
struct call_arguments {
    const uint32_t* nodes;
    uint32_t count;
    uint32_t operator[](uint32_t index) const { return nodes[index]; }
};

class evaluation {
public:
    evaluation(const title_format_program& program, const title_format_context& context, std::string& out);

    const title_format_context& context() const { return context_; }

    // Runs the whole script; answers its truth.
    bool run_script();
    // Appends the text of argument node `index` and answers its truth. The argument may grow
    // to max_text_bytes of its own; what the caller keeps of it is cut to the caller's limit.
    bool run(uint32_t index);
    // Runs node `index` for its truth alone; its text is dropped.
    bool run_for_truth(uint32_t index);
    // Runs node `index` and reads its text as an integer; its text is dropped.
    int64_t run_number(uint32_t index);
    int64_t run_number(uint32_t index, bool& truth);

    // The output size appends may reach. A function that builds its result behind scratch
    // text, to move it into place later, raises the limit by the scratch size meanwhile.
    std::size_t limit() const { return limit_; }
    void set_limit(std::size_t limit) { limit_ = limit; }

    // All bytes appended so far, cut text included, against max_written_bytes.
    std::size_t written() const { return written_; }

    // The end of the text so far; a mark for the calls below.
    std::size_t mark() const { return out_.size(); }
    std::string_view text(std::size_t from, std::size_t to) const { return {out_.data() + from, to - from}; }
    std::string_view text_from(std::size_t from) const { return text(from, out_.size()); }
    char* data() { return &out_[0]; }

    // Appends `piece` (which may view this output) `count` times, within the limits: a cut
    // piece ends on a character boundary.
    void append(std::string_view piece, int64_t count = 1);
    void append_number(int64_t value);
    // Drops the text from `from` on.
    void cut(std::size_t from);
    // Keeps only [begin, end) of the text from `from` on, moved to start at `from`.
    void keep(std::size_t from, std::size_t begin, std::size_t end);
    // Moves the text from `tail` to the end so that it starts at `at` (at <= tail), shifting
    // [at, tail) behind it.
    void move_tail_to(std::size_t at, std::size_t tail);

private:
    bool run_node(uint32_t index);
    bool run_children(const node& parent);

    const title_format_program& program_;
    const title_format_context& context_;
    std::string& out_;
    std::size_t limit_ = max_text_bytes;  // the output size appends may reach
    std::size_t written_ = 0;             // all bytes appended, against max_written_bytes
};

}  // namespace vantory::player
