#include "player/text/text_lines.h"

#include <algorithm>
#include <cstring>

namespace vantory::player {

bool line_splitter::next(std::string_view& line) {
    if (done_) return false;
    // A text that ends in a line break has no empty line after it.
    if (position_ == text_.size() && position_ > 0) {
        done_ = true;
        return false;
    }
    ++line_number_;
    const std::size_t end = line_end();
    line = text_.substr(position_, end - position_);
    if (end == text_.size()) {
        position_ = end;
        done_ = true;
        return true;
    }
    const bool crlf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
    position_ = end + (crlf ? 2 : 1);
    return true;
}

std::size_t line_splitter::find_line_feed(std::size_t from) const {
    if (from >= text_.size()) return text_.size();
    const void* found = std::memchr(text_.data() + from, '\n', text_.size() - from);
    return found ? std::size_t(static_cast<const char*>(found) - text_.data()) : text_.size();
}

std::size_t line_splitter::line_end() {
    // memchr scans rather than a loop over every byte. The next LF is remembered from line to
    // line, so a text of lone CR breaks is not searched to its end once per line; so is the
    // next CR, looked for a stretch ahead (never the whole text: a large file's pages are
    // given back as its lines are read), so that a text of LF lines costs one scan per line.
    constexpr std::size_t return_stretch = std::size_t(1) << 16;
    if (line_feed_ < position_) line_feed_ = find_line_feed(position_);
    if (line_feed_ == position_) return position_;
    if (return_ < position_ || (return_ == returns_searched_to_ && return_ < line_feed_)) {
        const std::size_t room = text_.size() - position_;
        const std::size_t to = position_ + std::min(room, std::max(line_feed_ - position_, return_stretch));
        const void* found = std::memchr(text_.data() + position_, '\r', to - position_);
        returns_searched_to_ = to;
        return_ = found ? std::size_t(static_cast<const char*>(found) - text_.data()) : to;
    }
    return std::min(return_, line_feed_);
}

}  // namespace vantory::player
