// The extras component's static objects, its registration table and its entry export: its
// version record, its formats, and a client that answers them and keeps its module's file
// name.
#include <cstring>

#include "extras/display_columns.h"
#include "extras/extras_format.h"
#include "host/component_version.h"
#include "host/interfaces/configuration_records.h"
#include "host/interfaces/entry_export.h"
#include "host/interfaces/message_service.h"
#include "host/interfaces/service_lookup.h"
#include "host/interfaces/service_factory.h"
#include "host/interfaces/version_record.h"

namespace vantory::extras {

namespace {

bool relative_paths = true;
host_api* host = nullptr;  // the registry the entry export was given

growable_string& module_file_name() {
    static growable_string name;
    return name;
}

}  // namespace

void show_warning(const char* text) {
    if (!host) return;
    service_holder<message_service> messages = create_service<message_service>(*host);
    if (messages) messages->show(message_service::severity_warning, text, module_file_name().get_text());
}

bool writes_relative_paths() { return relative_paths; }
void set_writes_relative_paths(bool relative) { relative_paths = relative; }

namespace {

// The configuration variables. How locations are written: "relative" (paths at or below the
// output's folder relative to it) or "absolute"; a record with another value changes nothing.
constexpr char location_style_name[] = "location_style";
// The display format whose columns CSV, JSON and TSV write (extras/display_columns.h).
constexpr char display_format_name[] = "display_format";

// The records replace the whole configuration: what they do not set is its default.
void read_settings(const void* data, uint32_t size) {
    set_writes_relative_paths(true);
    set_configured_display_format(nullptr, 0);
    configuration_reader reader(data, size);
    configuration_record record;
    while (reader.next(record)) {
        const auto is = [](const char* text, uint32_t length, const void* bytes, uint32_t byte_count) {
            return length == byte_count && std::memcmp(text, bytes, byte_count) == 0;
        };
        if (is(record.name, record.name_length, display_format_name, sizeof display_format_name - 1)) {
            set_configured_display_format(reinterpret_cast<const char*>(record.data), int32_t(record.data_size));
        }
        if (!is(record.name, record.name_length, location_style_name, sizeof location_style_name - 1)) continue;
        if (is("relative", 8, record.data, record.data_size)) set_writes_relative_paths(true);
        if (is("absolute", 8, record.data, record.data_size)) set_writes_relative_paths(false);
    }
}

class extras_version_record : public version_record {
public:
    service_base* query(const class_id&) override { return nullptr; }
    void get_module_file_name(string_buffer& out) override { out.replace(module_file_name().get_text()); }
    void get_name(string_buffer& out) override { out.replace(extras_name); }
    void get_version(string_buffer& out) override { out.replace(component_version); }
    void get_about(string_buffer& out) override { out.replace(extras_about); }

protected:
    ~extras_version_record() = default;
};

class extras_client final : public client_interface {
public:
    // `factories`, the registration table, must outlive the client.
    explicit extras_client(const factory_list& factories) : factories_(factories) {}

    int32_t get_client_version() override { return client_version; }
    service_factory* get_factory_list() override { return factories_.head(); }
    void write_configuration(config_writer& out) override {
        const char* style = writes_relative_paths() ? "relative" : "absolute";
        write_configuration_record(out, location_style_name, style, 8);
        if (const char* display_format = configured_display_format()) {
            write_configuration_record(out, display_format_name, display_format, uint32_t(std::strlen(display_format)));
        }
    }
    void read_configuration(const void* data, uint32_t size) override { read_settings(data, size); }
    void notify() override {}
    void set_module_path(const char*, const char* file_name) override {
        module_file_name().set(file_name ? file_name : "", -1);
    }
    void set_init_flag(uint8_t) override {}

private:
    const factory_list& factories_;
};

single_object_factory<extras_version_record> version_factory(version_record::id);
function_factory<output_format, create_m3u8_format> m3u8_factory(output_format::id);
function_factory<output_format, create_pls_format> pls_factory(output_format::id);
function_factory<output_format, create_xspf_format> xspf_factory(output_format::id);
function_factory<output_format, create_csv_format> csv_factory(output_format::id);
function_factory<output_format, create_json_format> json_factory(output_format::id);
function_factory<output_format, create_markdown_table_format> markdown_table_factory(output_format::id);
function_factory<output_format, create_html5_page_format> html5_page_factory(output_format::id);
function_factory<output_format, create_tsv_format> tsv_factory(output_format::id);

// The host registers the services in this order, after the main component's, and the menu
// offers the formats in it.
service_factory* const registration_table[] = {
    &version_factory, &m3u8_factory, &pls_factory, &xspf_factory, &csv_factory,
    &json_factory, &markdown_table_factory, &html5_page_factory, &tsv_factory,
};
const factory_list factories(registration_table);

extras_client client(factories);

}  // namespace

}  // namespace vantory::extras

extern "C" vantory::client_interface* ambrel_get_interface(vantory::host_api* host, uint32_t) {
    vantory::extras::host = host;
    return &vantory::extras::client;
}
