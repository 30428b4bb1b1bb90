#pragma once
// An output format whose answers a test sets, and which logs every call it gets.
#include <optional>
#include <string>
#include <vector>

#include "export/output_format.h"
#include "player/registry.h"

namespace vantory::testing {

struct format_script {
    std::string name = "Scripted";
    std::optional<std::string> description = std::string("A scripted format");
    std::string file_types = "Text|*.txt";
    std::optional<std::string> default_format;  // no value: answers false
    std::optional<std::string> header;
    std::optional<std::string> footer;
    // format_line turns a line into "[width/widest]text\n".
    std::vector<std::string>* calls = nullptr;  // where calls are logged, if anywhere
    int* live_objects = nullptr;                // counts objects alive, if set
};

class scripted_format : public output_format {
public:
    explicit scripted_format(const format_script& script);

    service_base* query(const class_id&) override { return nullptr; }
    void get_name(string_buffer& out) override;
    bool get_description(string_buffer& out) override;
    void get_file_types(string_buffer& out) override;
    bool get_default_format(string_buffer& out) override;
    bool get_header(string_buffer& out) override;
    bool get_footer(string_buffer& out) override;
    void format_line(string_buffer& line, int32_t width, int32_t widest) override;

protected:
    ~scripted_format();

private:
    void log(const std::string& call) const;
    const format_script& script_;
};

// Registers a per-request scripted format after those already in `services`.
void register_scripted_format(player::registry& services, const format_script& script);

}  // namespace vantory::testing
