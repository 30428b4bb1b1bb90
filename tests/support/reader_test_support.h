#pragma once
// Helpers for the reader tests: a temporary folder to write playlists into, the loader run
// over it, and a text dump of what it produced.
#include <string>
#include <string_view>
#include <vector>

#include "player/playlist/playlist_entry.h"
#include "player/playlist/diagnostics.h"
#include "player/inputs/load_inputs.h"

namespace vantory::player::testing {

// A fresh folder below the system's temporary folder, removed with everything in it.
class temp_folder {
public:
    temp_folder();
    ~temp_folder();
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;

    const std::string& path() const { return path_; }
    // Answers the absolute path of `relative` inside the folder.
    std::string operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }
    // Writes `bytes` to `relative` (making its folders) and answers its absolute path.
    std::string write(std::string_view relative, std::string_view bytes) const;
    // Makes the folder `relative` (and its parents) and answers its absolute path.
    std::string make_folder(std::string_view relative) const;

private:
    std::string path_;
};

struct load_result {
    bool ok = false;
    std::vector<playlist_entry> entries;
    diagnostics report;
};

load_result load(const std::vector<std::string>& inputs, const load_options& options = {});

// One block per entry, then one line per diagnostic; `folder` is shown as $DIR:
//   #1 written/location
//     resolved $DIR/written/location
//     length 61.25
//     artist Alpha
//   warning $DIR/list.m3u:3: entry skipped: empty location
struct dump_options {
    // The reader tests name files that do not exist on purpose: the warnings that a file a
    // playlist names is missing are left out unless asked for.
    bool missing_files = false;
    // The audio properties codec, channels and samplerate are left out unless asked for;
    // bitrate and filesize, which depend on the encoder that made the fixture, always.
    bool audio_properties = false;
    // The entries' lengths and fields are shown unless asked not to: a load that stops at the
    // output leaves its entries with their files' tags or without.
    bool lengths_and_fields = true;
};
std::string dump(const load_result& result, const std::string& folder, const dump_options& parts = {});

// Loads the single input `path` and dumps the result, relative to `folder`.
std::string load_and_dump(const std::string& path, const std::string& folder, const load_options& options = {},
                          const dump_options& parts = {});

struct dumped_load {
    bool ok = false;
    std::string text;  // as `dump` shows the result
};

// Loads `inputs` as a user without privileges and dumps the result relative to `folder`, so
// that file modes deny what they deny to users. Run as root, the load runs in a child process
// that has become user and group 65534 (nobody) with no supplementary groups; `folder` is
// opened to that user first (what it holds keeps its own modes), and `options.progress` is
// called in the child. When the child cannot give up root, `text` says why.
dumped_load load_and_dump_unprivileged(const temp_folder& folder, const std::vector<std::string>& inputs,
                                       const load_options& options = {});

// The bytes of the FLAC file `flac` with its metadata blocks but for the Vorbis comment and the
// padding kept, and a Vorbis comment holding `tags` (each "KEY=value") put after the stream
// info: many tagged files made from one that sox made.
std::string with_tags(const std::string& flac, const std::vector<std::string>& tags);

// Answers whether the shell finds the program `name`.
bool have_program(const char* name);
// Whether this build reads XSPF playlists (it needs pugixml).
bool xspf_available();
// Runs `command` through the shell; answers whether it exited with status 0.
bool run_command(const std::string& command);

}  // namespace vantory::player::testing
