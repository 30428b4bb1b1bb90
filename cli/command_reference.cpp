/*
 * Holds the command line's options, exit statuses and environment variables as constant tables,
 * and renders them as plain text and as scdoc source. Both forms start from the same summary: the
 * plain one joins it to the example or to its neighbours, the scdoc one makes a sentence of it and
 * adds the details. Names, values, summaries and examples are plain text, escaped on the way into
 * scdoc, while details are already scdoc source and are copied untouched. The tables are filled
 * during static initialization and never change afterwards, so references and pointers into them
 * stay good for the rest of the run.
 */
#include "cli/command_reference.h"

#include "cli/scdoc_text.h"

namespace vantory::cli {

namespace {

// The order here is the order of the man page entries. Fields are views of string literals, so an
// item must not be built from a temporary string. Markup characters are escaped by hand in the
// details alone: the -d item has %_length% in its example but %\\_length% in its details, where a
// bare underscore would start an underline. Adjacent literals are joined without a space, so each
// piece must carry its own.
const std::vector<option_item> export_items{
    {"-f,--format", "NAME",
     "the output format: its shown name (case-insensitive), its menu path, its index in vantory formats, or the "
     "beginning of one shown name alone; without it, the first format whose file types match the extension of -o",
     "-f html, -f plain, -f html5, -f 'Playlist/Output/Plain Text', -f 1",
     "A beginning that several names share (*htm*: HTML and HTML5 Page) and a name a slip away from one "
     "(*plian*) are usage errors that name the formats it may mean (\"did you mean Plain Text?\"); so are any "
     "other name, an *-o* whose extension no format writes, and *-o -* without *-f*."},
    {"-o,--output", "PATH",
     "the file to write; -o - writes to standard output; without it, a terminal is asked for a file name",
     "-o playlist.html",
     "A folder is refused; a file that cannot be made there is refused before any input is read. At the prompt the format's file types are listed with numbers, the chosen type's first extension is added "
     "to a name without one, a leading *~/* is the home folder, and an existing file is replaced only after a yes "
     "to \"replace? [y/N]\"; an empty name cancels. Without *-o* and without a terminal, *vantory* stops with a "
     "usage error before it reads anything. How the file is written: see *WRITING THE OUTPUT*; when a path is a "
     "URL: see *LOCATIONS*."},
    {"-d,--display-format", "SPEC",
     "the title format for formats without their own (Plain Text, TSV), and the columns of CSV, JSON and TSV",
     "-d '%artist% - %title%$tab()%_length%'",
     "The default is *[%artist% - ]$if2(%title%,%\\_filename%)$tab()[%\\_length%]*. CSV, JSON and TSV write its "
     "columns (see *What each format writes*). A format that has its own, "
     "like HTML, does not use it, and says so in a warning. A bad spec is refused before anything is read, with a "
     "caret under the character where it went wrong."},
    {"--sort", "EXPR",
     "sort the playlist by a title format before the export, in natural order (letters without case or accents "
     "first, numbers by value; dates by year), keeping the order of ties; repeat it to break ties",
     "--sort '%album artist%' --sort '%date%' --sort '%album%' --sort '%discnumber%' --sort '%tracknumber%'",
     "Each later key breaks the ties of those before it. Texts compare in natural order: letters without regard "
     "to case or accents first (an accented O with O, a slashed O too, the sharp s with ss), runs of digits by "
     "their value, in any script; then accents break ties, then case (upper case first), then the bytes. A key that gives every "
     "entry a date (_YYYY_, _YYYY-MM_ or _YYYY-MM-DD_, maybe with a time after *T* or a space) or nothing (empty "
     "or *?*), and one entry at least a date, compares by the year alone, so *2001* and *2001-05-14* are the same "
     "year; the whole dates then break the ties all keys leave. The sort is stable: entries whose keys are equal "
     "keep their order. The example lists each album together, in order, under its album artist (or its artist, "
     "when it has no album artist tag)."},
    {"--reverse", "", "sort in reverse order (ties keep their order), or without --sort reverse the playlist",
     "--sort '%date%' --reverse", ""},
    {"-q,--quiet", "", "print errors only: no warnings (the readers' neither), no summary, no progress",
     "vantory export -q ...", "Errors are never silenced."},
    {"--no-tags", "", "keep the playlists' own text: do not read the tags of the audio files they name",
     "vantory export --no-tags -o list.html list.m3u", "No audio file is opened at all (see *INPUTS*)."},
    {"--no-cue", "",
     "in folders, list an audio file as it is even when a CUE sheet beside it names it",
     "vantory export --no-cue -o list.txt ~/Music",
     "By default the tracks of a CUE sheet in a folder take the place of the folder's audio files it names (see "
     "*INPUTS*)."},
    {"--verbose", "", "name each file a folder scan skips for want of a reader, not only their count",
     "vantory export --verbose -o list.txt ~/Music",
     "Without it one warning counts them by kind: \"skipped 5 files: .aac 3, .mka 1, .webm 1 (no reader for "
     "them; --verbose names each)\"."},
    {"--absolute-paths", "",
     "write every local file of a converted playlist (M3U8, PLS, XSPF) by its absolute path",
     "vantory export --absolute-paths -o list.m3u8 music/",
     "URLs are written as they are; of *--absolute-paths* and *--relative-paths* the last given wins. See "
     "*Converted playlists* under *OUTPUT FORMATS*."},
    {"--relative-paths", "",
     "write the files at or below the folder of -o relative to it and the others absolute (the default)",
     "vantory export -o music/list.xspf music/",
     "With *-o -* there is no folder, and every path is absolute. See *Converted playlists* under *OUTPUT FORMATS*."},
    {"--jobs", "N",
     "read audio files and large playlists, and format long ones, on up to N threads (default: every core this "
     "process may use; the output is the same)",
     "--jobs 1",
     "_N_ is 1 to 1024; a long playlist is formatted ahead on up to four of them. The 32-bit (Windows) build "
     "uses at most 4 by default, since every thread takes from its small address space. The playlist, the "
     "output and the messages are the same whatever the number."},
    {"--no-stylesheet", "", "write the page alone, without the stylesheet ambrel.css that it links beside it",
     "vantory export --no-stylesheet -o site/playlist.html list.m3u",
     "Without it, a page that links *ambrel.css* gets the installed one beside it when none is there; one of "
     "the user's own is never replaced (see *WRITING THE OUTPUT*)."},
    {"--stylesheet", "",
     "the default, said aloud: as without it, and a warning when there is no page to write ambrel.css for",
     "vantory export --stylesheet -o site/playlist.html list.m3u",
     "The warning comes for a format that writes no HTML, a page that links no *ambrel.css* and standard output. "
     "Of *--stylesheet* and *--no-stylesheet*, the last one given holds."},
    {"--input-format", "NAME",
     "the playlist format of standard input (\"-\" as an input): m3u (the default), pls, xspf or cue",
     "cat list.pls | vantory export --input-format pls -o list.html -", ""},
};

// Kept apart so that these options can also be listed without those of export. They are copied
// into export's list below, so an item added here must not be added to export_items too, or it
// would be listed twice.
const std::vector<option_item> component_items{
    {"--no-extras", "", "load the main component only, not the other components of the components folder",
     "vantory formats --no-extras",
     "The other commands take it too; *VANTORY\\_COMPONENTS\\_ONLY=main* does the same (see *COMPONENTS*)."},
    {"--plugin", "PATH",
     "load one more component after those of the components folder; repeat it for more; a PATH without a slash "
     "is a file in the working folder",
     "--plugin libmyformat.so",
     "The other commands take it too. A _path_ without a slash is a file in the working folder, never a library "
     "looked up on the system's search path."},
};

// The name has no leading dash, and that is what makes scdoc_names print the value alone, as
// _INPUT_..., instead of a bold option name. The empty example leaves out the "For example" part.
const option_item inputs_item{
    "inputs", "INPUT...",
    "playlists (M3U, M3U8, PLS, XSPF, CUE), audio files, folders, or - for a playlist on standard input; -- "
    "before an input that starts with -",
    "", "What each gives: see *INPUTS*."};

// Initialized after the three objects it copies because they are defined above it in the same
// file; moved above them, it would read them before they are constructed. Only the views are
// copied, not the texts.
const std::vector<option_item> export_and_inputs = [] {
    std::vector<option_item> all = export_items;
    all.insert(all.end(), component_items.begin(), component_items.end());
    all.push_back(inputs_item);
    return all;
}();

// The numbers serve only as text here: changing one changes the documentation, not what the
// command returns. An empty details field ends the man page entry after its summary.
const std::vector<exit_status_item> status_items{
    {0, "done", ""},
    {1, "the export or an input failed",
     "The message says why. Nothing is written when an input cannot be read at all, nor when the inputs give no "
     "entry at all, unless the one input is a playlist (an empty playlist exports as empty). Nothing is read when "
     "the output cannot be written."},
    {2, "a usage error (nothing is read or written)",
     "An unknown option or format, a bad title format, no *-o* without a terminal, an *-o* that names an input or "
     "a folder."},
    {3, "the save prompt was cancelled", ""},
};

// These summaries follow the same rule as those of the options, no capital and no final stop,
// because the same functions finish them. A comma inside one is fine: the plain text separates the
// variables with semicolons.
const std::vector<environment_item> environment_items{
    {"VANTORY_COMPONENT",
     "the library to load as the main component instead of lib/vantory/libvantory.so beside the executable's "
     "folder"},
    {"VANTORY_COMPONENTS_ONLY", "set to main, the same as --no-extras"},
    {"HOME", "the folder a leading ~/ stands for at the save prompt"},
};

// "--format" is one of the names in "-f,--format".
bool has_name(std::string_view names, std::string_view name) {
    // Whole names are compared, one between each pair of commas, so "--form" does not match
    // "--format", and neither does "-f,--format" as one string. For "-f,--format" the first comma
    // is at 2: "-f" is compared, three characters are dropped, and "--format" is left for the
    // second pass.
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        if (names.substr(0, comma) == name) return true;
        // The last name has no comma after it, so everything is removed and the loop ends; npos +
        // 1 would wrap to 0, remove nothing and loop for ever.
        names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
    }
    return false;
}

// Makes "the save prompt was cancelled" into "The save prompt was cancelled." Only a first letter
// from a to z is raised, whatever the locale; any other first character stays. The stop is added
// unconditionally, so a summary that had its own would end in two, and an empty one gives just
// ".".
std::string sentence(std::string_view summary) {
    std::string text(summary);
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text + ".";
}

// "*-f*, *--format* _NAME_", or "_INPUT_..." for the inputs.
std::string scdoc_names(const option_item& item) {
    // An item whose names do not begin with a dash is shown by its value alone.
    if (item.names.substr(0, 1) != "-") {
        std::string_view value = item.value;
        // The dots are taken off before the underscores go on, so that they stand outside the
        // underlined word: "INPUT..." becomes "_INPUT_...". A value of three characters or fewer
        // is left whole, so the underlined part is never empty.
        const bool many = value.size() > 3 && value.substr(value.size() - 3) == "...";
        if (many) value.remove_suffix(3);
        return "_" + scdoc_escaped(value) + "_" + (many ? "..." : "");
    }
    std::string out;
    std::string_view names = item.names;
    while (!names.empty()) {
        const std::size_t comma = names.find(',');
        // Each name is made bold by itself, which leaves the comma between them in plain type.
        out += (out.empty() ? "*" : ", *") + scdoc_escaped(names.substr(0, comma)) + "*";
        names.remove_prefix(comma == std::string_view::npos ? names.size() : comma + 1);
    }
    // A flag such as --reverse has an empty value and ends after its names; an empty pair of
    // underscores would be stray markup.
    if (!item.value.empty()) out += " _" + scdoc_escaped(item.value) + "_";
    return out;
}

}  // namespace

const std::vector<option_item>& export_options() { return export_and_inputs; }
const std::vector<option_item>& component_options() { return component_items; }
const std::vector<exit_status_item>& exit_statuses() { return status_items; }
const std::vector<environment_item>& environment() { return environment_items; }

// One search covers both lists, since export's list contains the component options. The inputs
// item is found too, under the name "inputs". The pointer refers into the constant table, so the
// caller must not free it.
const option_item* find_option(std::string_view name) {
    for (const option_item& item : export_and_inputs) {
        if (has_name(item.names, name)) return &item;
    }
    return nullptr;
}

// The details are left out because their scdoc markup would show as stray asterisks and
// backslashes in a terminal.
std::string help_text(const option_item& item) {
    std::string text(item.summary);
    if (!item.example.empty()) text += ", e.g. " + std::string(item.example);
    return text;
}

// Gives "Exit status: 0 done, 1 the export or an input failed, ..." on one line. Commas separate
// the entries, so a status summary with a comma of its own would be hard to read here.
std::string exit_statuses_as_text() {
    std::string text = "Exit status:";
    for (std::size_t i = 0; i < status_items.size(); ++i) {
        text += (i ? ", " : " ") + std::to_string(status_items[i].status) + " " + std::string(status_items[i].summary);
    }
    return text + ".";
}

std::string environment_as_text() {
    std::string text = "Environment:";
    for (std::size_t i = 0; i < environment_items.size(); ++i) {
        // A semicolon parts the variables because a summary may hold a comma, as "set to main, the
        // same as --no-extras" does.
        text += (i ? "; " : " ") + std::string(environment_items[i].name) + ": " +
                std::string(environment_items[i].summary);
    }
    return text + ".";
}

// The caller chooses the list, and export's already includes the component options.
std::string options_as_scdoc(const std::vector<option_item>& options) {
    std::string out;
    for (const option_item& item : options) {
        // The tab indents the text under its names, and the blank line at the end of each entry
        // separates it from the next. The sentence is made before it is escaped, so that the
        // capital is chosen from the summary's own first letter and not from an escape character.
        out += scdoc_names(item) + "\n\t" + scdoc_escaped(sentence(item.summary));
        // Added without escaping: the details carry their own markup, such as *-o*, which escaping
        // would turn into literal asterisks.
        if (!item.details.empty()) out += " " + std::string(item.details);
        if (!item.example.empty()) out += " For example: *" + scdoc_escaped(item.example) + "*";
        out += "\n\n";
    }
    return out;
}

// Same layout as the options, with the number in bold as the heading; digits need no escaping.
std::string exit_statuses_as_scdoc() {
    std::string out;
    for (const exit_status_item& item : status_items) {
        out += "*" + std::to_string(item.status) + "*\n\t" + scdoc_escaped(sentence(item.summary));
        if (!item.details.empty()) out += " " + std::string(item.details);
        out += "\n\n";
    }
    return out;
}

std::string environment_as_scdoc() {
    std::string out;
    for (const environment_item& item : environment_items) {
        // The name is escaped even inside the bold, because the underscores of one like
        // VANTORY_COMPONENTS_ONLY are markup to scdoc.
        out += "*" + scdoc_escaped(item.name) + "*\n\t" + scdoc_escaped(sentence(item.summary)) + "\n\n";
    }
    return out;
}

}  // namespace vantory::cli
