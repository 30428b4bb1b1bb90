#pragma once
// The host's preferences-node interface: one node of the host's preferences tree, listed under
// a parent node, with an optional page window.
//
// Binary contract (see kit/service.h): single inheritance from `service_base` (slots 0 to 2),
// slots 3 to 5 in this order, no virtual destructor, thiscall on 32-bit Windows.
#include "vantory/kit/service.h"

namespace vantory {

class preferences_node : public service_base {
public:
    // Answers the node's page window made inside `parent`, or null when the node has none.
    virtual void* create_page(void* parent) = 0;
    // Answers the node's name, a static UTF-8 text.
    virtual const char* get_name() = 0;
    // Answers the name of the node under which this one is listed, a static UTF-8 text.
    virtual const char* get_parent_node() = 0;

    static constexpr class_id id = {0x7255E8D0, 0x3FCF, 0x4781, {0xB9, 0x3B, 0xD0, 0x6C, 0xB8, 0x8D, 0xFA, 0xFA}};

protected:
    ~preferences_node() = default;
};
static_assert(sizeof(preferences_node) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
