#pragma once
// An output format whose answers a test sets, and which logs every call it gets: a test
// registers one per script and never sees the format object itself.
#include <optional>
#include <string>
#include <vector>

#include "export/output_format.h"
#include "player/services/registry.h"

namespace vantory::testing {

struct format_script {
    std::string name = "Scripted";
    std::optional<std::string> description = std::string("A scripted format");
    std::string file_types = "Text|*.txt";
    std::optional<std::string> default_format;  // no value: answers false
    std::optional<std::string> header;
    std::optional<std::string> footer;
    // format_line turns a line into "[width/widest]text\n".
    // Set: the format answers an output_destination view, logged as "set_destination <path>".
    bool answers_destination = false;
    std::vector<std::string>* calls = nullptr;  // where calls are logged, if anywhere
    int* live_objects = nullptr;                // counts objects alive, if set
};

// Registers a per-request scripted format after those already in `services`; every object it
// makes answers as `script` says (kept by reference: it must outlive every object made).
void register_scripted_format(player::registry& services, const format_script& script);

}  // namespace vantory::testing
