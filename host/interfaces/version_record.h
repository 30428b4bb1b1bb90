#pragma once
// The host's version-record interface: what a component says about itself (name, version,
// about text, module file), shown by the host in its list of components.
//
// Binary contract (see kit/service.h): single inheritance from `service_base` (slots 0 to 2),
// slots 3 to 6 in this order, no virtual destructor, thiscall on 32-bit Windows. Each operation
// replaces the buffer's whole text, with the empty text when the text is missing.
#include "vantory/kit/service.h"
#include "vantory/kit/string_buffer.h"

namespace vantory {

class version_record : public service_base {
public:
    virtual void get_module_file_name(string_buffer& out) = 0;
    virtual void get_name(string_buffer& out) = 0;
    virtual void get_version(string_buffer& out) = 0;
    virtual void get_about(string_buffer& out) = 0;

    static constexpr class_id id = {0x10BB3EBD, 0xDDF7, 0x4975, {0xA3, 0xCC, 0x23, 0x08, 0x48, 0x29, 0x45, 0x3E}};

protected:
    ~version_record() = default;
};
static_assert(sizeof(version_record) == sizeof(void*), "an interface is its table pointer only");

}  // namespace vantory
