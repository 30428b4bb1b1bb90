// The extras component's static objects and its entry export: its version record, its
// formats, and a client that answers them and keeps its module's file name.
//
// Each factory links itself in at the head of the list, and the host registers the list from
// its head, so the formats are made here last to first: the menu then offers M3U8, PLS, XSPF,
// CSV, JSON, Markdown Table, HTML5 Page, in that order, after the main component's.
#include "extras/extras_format.h"
#include "host/component_version.h"
#include "host/interfaces/entry_export.h"
#include "host/interfaces/version_record.h"

namespace vantory::extras {

namespace {

growable_string& module_file_name() {
    static growable_string name;
    return name;
}

class extras_version_record : public version_record {
public:
    service_base* query(const class_id&) override { return nullptr; }
    void get_module_file_name(string_buffer& out) override { out.replace(module_file_name().get_text()); }
    void get_name(string_buffer& out) override { out.replace("Vantory Extras"); }
    void get_version(string_buffer& out) override { out.replace(component_version); }
    void get_about(string_buffer& out) override {
        out.replace("Converts the current playlist to M3U8, PLS, XSPF, CSV, JSON and Markdown, "
                    "and makes a modern HTML5 page of it.");
    }

protected:
    ~extras_version_record() = default;
};

class extras_client final : public client_interface {
public:
    int32_t get_client_version() override { return client_version; }
    service_factory* get_factory_list() override { return factory_list_head(); }
    void write_configuration(config_writer&) override {}
    void read_configuration(const void*, uint32_t) override {}
    void notify() override {}
    void set_module_path(const char*, const char* file_name) override {
        module_file_name().set(file_name ? file_name : "", -1);
    }
    void set_init_flag(uint8_t) override {}
};

single_object_factory<extras_version_record> version_factory(version_record::id);

// Made after the version record, in the reverse of the menu's order.
[[maybe_unused]] const bool formats_registered = [] {
    html5_page_format_factory();
    markdown_table_format_factory();
    json_format_factory();
    csv_format_factory();
    xspf_format_factory();
    pls_format_factory();
    m3u8_format_factory();
    return true;
}();

extras_client client;

}  // namespace

}  // namespace vantory::extras

extern "C" vantory::client_interface* ambrel_get_interface(vantory::host_api*, uint32_t) {
    return &vantory::extras::client;
}
