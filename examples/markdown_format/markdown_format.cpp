// An output format of another component: the playlist as a Markdown list. Build it as a
// library of its own and load it with `vantory --plugin`; the player then offers
// "Playlist/Output/Markdown" beside the built-in formats.
#include <vantory/export/described_format.h>
#include <vantory/export/line_text.h>
#include <vantory/host/interfaces/entry_export.h>
#include <vantory/host/interfaces/minimal_client.h>
#include <vantory/host/interfaces/service_factory.h>

namespace {

using namespace vantory;

// A format is its fixed texts (see export/described_format.h) and its `format_line`.
class markdown_format : public described_format {
public:
    markdown_format()
        : described_format({"Markdown", "Outputs your playlist as a Markdown list", "Markdown|*.md",
                            "[%artist% - ]$if2(%title%,%_filename%)[ '('%_length%')']", "# Playlist\n\n", nullptr}) {}

    // "- " and the line without colour codes, with Markdown's own marks escaped.
    void format_line(string_buffer& line, int32_t, int32_t) override {
        growable_string visible;
        strip_color_codes(line.get_text(), visible);
        growable_string item("- ");
        for (const char* at = visible.get_text(); *at; ++at) {
            if (*at == '\\' || *at == '*' || *at == '_' || *at == '[' || *at == ']' || *at == '`') item.append("\\");
            item.append(at, 1);
        }
        item.append("\n");
        line.set(item.get_text(), item.get_length());
    }

protected:
    ~markdown_format() = default;
};

per_request_factory<markdown_format> markdown_factory(output_format::id);
// The component's registration table, and its whole client side: its one factory, no settings.
service_factory* const registration_table[] = {&markdown_factory};
const factory_list factories(registration_table);
minimal_client client(factories);

}  // namespace

extern "C" vantory::client_interface* ambrel_get_interface(vantory::host_api*, uint32_t) { return &client; }
