#include "formats/html_escape.h"

#include <cstddef>
#include <cstring>

namespace vantory {

namespace {

// Bytes that become entities; every other byte is written as it is.
struct entity {
    const char* text;
    int32_t length;
};
entity entity_for(unsigned char c) {
    switch (c) {
        case '&': return {"&amp;", 5};
        case '>': return {"&gt;", 4};
        case '<': return {"&lt;", 4};
        default: return {nullptr, 0};
    }
}

// The bytes each byte gains when escaped: 0 for all but the three.
struct entity_table {
    uint8_t growth[256] = {};
    constexpr entity_table() {
        growth[static_cast<unsigned char>('&')] = 4;
        growth[static_cast<unsigned char>('>')] = 3;
        growth[static_cast<unsigned char>('<')] = 3;
    }
};
constexpr entity_table entities;

// Gathers small pieces on the stack and hands them to `out` a block at a time, so that a line
// full of entities costs a few calls per kilobyte rather than two per entity.
class block_writer {
public:
    explicit block_writer(growable_string& out) : out_(out) {}
    bool put(const char* bytes, int32_t length) {
        if (length > capacity - used_) {
            if (!flush()) return false;
            if (length > capacity) return out_.append_bytes(bytes, length);
        }
        std::memcpy(block_ + used_, bytes, std::size_t(length));
        used_ += length;
        return true;
    }
    bool flush() {
        const bool taken = out_.append_bytes(block_, used_);
        used_ = 0;
        return taken;
    }

private:
    static constexpr int32_t capacity = 4096;
    growable_string& out_;
    char block_[capacity];
    int32_t used_ = 0;
};

}  // namespace

int64_t escaped_length(const char* text, int32_t length) {
    int64_t escaped = length;
    for (int32_t at = 0; at < length; ++at) escaped += entities.growth[static_cast<unsigned char>(text[at])];
    return escaped;
}

// One pass gives what three passes in turn ("&", then ">", then "<") give: no entity holds a
// ">" or a "<", and the "&" of an entity is never looked at again.
bool append_escaped(const char* text, int32_t length, growable_string& out) {
    block_writer writer(out);
    for (int32_t at = 0; at < length;) {
        int32_t run = at;
        while (run < length && entities.growth[static_cast<unsigned char>(text[run])] == 0) ++run;
        if (!writer.put(text + at, run - at)) return false;
        if (run == length) break;
        const entity replacement = entity_for(static_cast<unsigned char>(text[run]));
        if (!writer.put(replacement.text, replacement.length)) return false;
        at = run + 1;
    }
    return writer.flush();
}

}  // namespace vantory
