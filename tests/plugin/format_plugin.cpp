// A component of another maker, as far as the player can tell: one output format named "A/B"
// without a description, registered through its own factory list and entry export.
#include "export/output_format.h"
#include "host/interfaces/entry_export.h"
#include "host/interfaces/minimal_client.h"
#include "host/interfaces/service_factory.h"

#ifndef PLUGIN_CLIENT_VERSION
#  define PLUGIN_CLIENT_VERSION vantory::client_version
#endif

namespace {

using namespace vantory;

class slash_format : public output_format {
public:
    service_base* query(const class_id&) override { return nullptr; }
    void get_name(string_buffer& out) override { out.replace("A/B"); }
    bool get_description(string_buffer&) override { return false; }
    void get_file_types(string_buffer& out) override { out.replace("Slash|*.ab"); }
    bool get_default_format(string_buffer&) override { return false; }
    bool get_header(string_buffer& out) override {
        out.replace("A/B:\n");
        return true;
    }
    bool get_footer(string_buffer&) override { return false; }
    void format_line(string_buffer& line, int32_t, int32_t) override { line.append("\n", -1); }

protected:
    ~slash_format() = default;
};

per_request_factory<slash_format> slash_factory(output_format::id);
service_factory* const registration_table[] = {&slash_factory};
const factory_list factories(registration_table);
minimal_client client(factories, PLUGIN_CLIENT_VERSION);

}  // namespace

extern "C" vantory::client_interface* ambrel_get_interface(vantory::host_api*, uint32_t) {
#ifdef PLUGIN_ANSWERS_NULL
    return nullptr;
#else
    return &client;
#endif
}
