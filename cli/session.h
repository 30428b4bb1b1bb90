#pragma once
// The player as the command runs it: real file systems, the save dialog answered by -o or a
// prompt, and the loaded components.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "player/components/component_loader.h"
#include "player/inputs/load_inputs.h"
#include "player/services/player_host.h"

namespace vantory::cli {

enum exit_status { done = 0, failed = 1, usage_error = 2, cancelled = 3 };

inline constexpr const char* program = "vantory";

// Lets a session whose finish ends the command end the process there (see
// `session::finish_ends_process`); the command's main allows it, so that what a run built is
// not taken apart on the way out.
void allow_ending_at_finish();

// Prints "vantory: text" on standard error, control characters escaped.
void say(const std::string& text);

// How the save dialog is answered: by -o, by a prompt on a terminal, or not at all (a cancel).
struct dialog_state {
    std::optional<std::string> output;
    bool may_prompt = false;
    // The inputs, so that a name typed at the prompt that is one of them is refused.
    const std::vector<std::string>* inputs = nullptr;
    // What the load read, so that a name typed at the prompt that is one of those files is
    // refused too.
    const player::output_guard* loaded = nullptr;
    const player::compact_playlist* entries = nullptr;
    bool answered = false;
    bool refused_input = false;  // the name typed at the prompt was one of the inputs
    bool failed = false;         // memory ran out while answering: no cancel, a failure
    std::string answer;
};

class session {
public:
    session();
    ~session();
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    // Loads the main component; unless --no-extras, the other components of the components
    // folder in name order; then every --plugin. Answers false after saying what failed.
    bool load_components(const command_line& command);
    // Hands the display format of -d to the loaded components, for the converters that write
    // its columns (CSV, JSON, TSV); the components are loaded without it, so that what a format
    // says of its own title format before and after tells whether it takes the columns.
    void hand_display_format(const command_line& command);

    // The file name of the component that registered output format `format` (its position
    // among the output formats), or else menu-command service `provider`; empty when unknown.
    std::string component_of(int32_t format, int32_t provider) const;

    player::player_host& host() { return host_; }
    host_api& services() { return host_.services(); }
    dialog_state& dialog() { return dialog_; }
    // Files written to their end (put in place, or flushed) since the session began.
    std::size_t files_written() const { return files_written_; }

    // Unloads the components and, when VANTORY_CHECK_REFERENCES is set, fails a run that
    // left a reference of the player's behind. After `finish_ends_process`, and when main
    // allowed it, the process then ends with the answer (see end_without_teardown).
    int finish(int status);
    // Marks this session's finish as the end of the command.
    void finish_ends_process() { ends_process_ = true; }

private:
    struct loaded_component {
        std::string file_name;
        int32_t formats_after = 0;    // output formats registered once it was loaded
        int32_t providers_after = 0;  // menu-command services likewise
    };
    player::player_host host_;
    dialog_state dialog_;
    std::optional<player::component_loader> loader_;
    std::vector<loaded_component> components_;
    std::size_t files_written_ = 0;
    bool ends_process_ = false;
};

}  // namespace vantory::cli
