#pragma once
// A compiled title-format script: a tree of nodes in flat arrays, built by compile.cpp and
// walked by evaluation.cpp. Node 0 does not exist as a root; `root` names the top sequence.
#include <cstdint>
#include <string>
#include <vector>

#include "player/title_format/title_format.h"

namespace vantory::player {

enum class node_kind : uint8_t {
    text,           // pool[text_offset, +text_length) copied
    field,          // the field named pool[text_offset, +text_length) (lower case)
    special_field,  // `code` is a special_field
    sequence,       // children in order
    section,        // one child sequence, kept only when true
    call,           // `code` indexes the function table; children are the argument sequences
    error,          // pool[...] is the bracketed error text; children render after it
};

struct node {
    node_kind kind;
    uint16_t code;
    uint32_t text_offset;
    uint32_t text_length;
    uint32_t first_child;  // index into title_format_program::children
    uint32_t child_count;
};

struct title_format_program {
    std::vector<node> nodes;
    std::vector<uint32_t> children;  // node indices, each node's children side by side
    std::string pool;                // literal texts, field names and error texts
    uint32_t root = 0;
    compile_result result;
};

}  // namespace vantory::player
