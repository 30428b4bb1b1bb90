#pragma once
// The component's menu commands: one command per registered output format, in registry order,
// at "Playlist/Output/" + the format's name. Nothing is stored: every answer is read afresh
// from the registry and the formats, and each format obtained is released before the answer.
#include <cstdint>

#include "export/output_line.h"
#include "host/interfaces/main_menu_commands.h"

namespace vantory {

// Lives as the single object of its factory (`single_object<output_menu_commands>`), which
// supplies `release` and `add_ref`. Never throws.
class output_menu_commands : public main_menu_commands {
public:
    // Answers itself, after `add_ref`, for `extended_id` and `id`; null (no `add_ref`) otherwise.
    service_base* query(const class_id& requested) override;
    uint32_t get_kind(uint32_t reserved) override;
    uint32_t get_reserved() override;
    // Answers the number of registered output formats (0 before the host is known).
    int32_t get_item_count() override;
    // "Playlist/Output/" + the name of format `index`; the empty text when there is no such format.
    void get_item_path(int32_t index, string_buffer& out) override;
    bool get_display_info(int32_t index, uint32_t param, string_buffer& display_name, uint32_t* flags) override;
    void execute(int32_t index, uint32_t param) override;
    // Answers what format `index` answers to `get_description` (false when there is no such
    // format; `out` then holds whatever the format left in it, or is untouched).
    bool get_item_description(int32_t index, string_buffer& out) override;
    service_base* get_item_object(uint32_t reserved) override;
    // The shown name is the path after its last "/" (the whole path when it has none); the
    // flags word is `flag_marked` when marked, or-ed with `flag_inactive` when inactive. Answers false, leaving both
    // untouched, for an invisible command or one without a path (no such format).
    bool get_display_info_ex(int32_t index, uint32_t param, string_buffer& display_name, uint32_t* flags,
                             const char* context) override;
    // Runs `run_export(index)`; `param` and `context` are ignored.
    void execute_ex(int32_t index, uint32_t param, const char* context) override;
    bool get_item_extra(uint32_t first, uint32_t second) override;
    // The export run with format `index`; does nothing when there is no such format.
    void run_export(int32_t index) override;
    // False, false and true for every command.
    bool is_item_marked(int32_t index) override;
    bool is_item_inactive(int32_t index) override;
    bool is_item_visible(int32_t index) override;

    // The run's lines; empty whenever no run is in progress.
    const output_line_list& lines() const { return lines_; }

protected:
    ~output_menu_commands() = default;

private:
    output_line_list lines_;
};

}  // namespace vantory
