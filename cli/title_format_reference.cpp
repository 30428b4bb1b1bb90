/*
 * Holds the title format reference as tables and renders them in two forms, wrapped plain text and
 * scdoc source. Each item pairs a syntax and its description with an example script and the result
 * it gives for one fixed sample entry. Both renderers take a list of sections, open with
 * describe_sample so that the reader knows what the examples run on, then walk sections and items
 * in table order. Results pass through visible_result in both, since some hold control characters.
 */
#include "cli/title_format_reference.h"

#include "cli/scdoc_text.h"

namespace vantory::cli {

namespace {

// Every example is a script for this entry; tests/cli evaluates each one and compares.
const reference_sample sample{
    "/music/Alpha/First Album/03 Song One.flac",
    205.5,
    3,
    12,
    {
        {"artist", "Alpha"},
        {"title", "Song One"},
        {"album", "First Album"},
        {"album artist", "Alpha"},
        {"date", "1999-05-14"},
        {"genre", "Rock"},
        {"tracknumber", "3"},
        {"totaltracks", "11"},
        {"discnumber", "1"},
        {"totaldiscs", "2"},
        {"codec", "FLAC"},
        {"bitrate", "905"},
        {"samplerate", "44100"},
        {"channels", "2"},
        {"filesize", "23252134"},
    },
};

// Each item is a syntax, its description, an example script and the result for the sample, printed
// in the order given. The results follow from the sample's values, so a change there means a
// change here: 205.5 seconds show as 3:25, 205 and 205.500, and place 3 of 12 shows as 03, padded
// to the two digits of 12. The sample has no composer, performer or comment, which lets those
// items show a fallback text or the ? of a missing field.
const std::vector<reference_section> fields_sections{
    {"The language",
     "A title format turns a playlist entry into one line of text. Every piece of it has a text and a truth "
     "value: a field is true when the entry has it, literal text is false, a sequence is true when any part is. "
     "Errors never stop a script: an unknown function or a syntax error shows as a bracketed text at its place, "
     "and vantory refuses a --display-format or --sort with an error before it reads anything.",
     {
         {"text", "Plain characters are copied as they are.", "by %artist%", "by Alpha"},
         {"'text'", "Quoted text is copied literally, so that % $ [ ] ( ) and , can be written; '' is one apostrophe.",
          "'[%]' %title%", "[%] Song One"},
         {"%name%", "The entry's field of that name (case-insensitive); a missing field gives ?.", "%title% (%comment%)",
          "Song One (?)"},
         {"[...]", "An optional section: its text only when something inside it is true. Sections nest.",
          "[%comment% - ]%title%", "Song One"},
         {"$name(a,...)", "A function call (see vantory help functions); $name() has no arguments.", "$upper(%artist%)",
          "ALPHA"},
     }},
    {"Fields",
     "The fields of an entry come from its playlist (M3U #EXTINF, #EXTALB, #EXTART, #EXTGRP and #PLAYLIST; PLS "
     "TitleN; XSPF title, creator, album, trackNum, annotation and the playlist's title and creator; CUE TITLE, PERFORMER, REM DATE and GENRE, TRACK) and from the tags "
     "and properties of its audio file, which win unless --no-tags is given. Every tag of the file is a field "
     "under its lower-case name; several values of one tag are joined with \", \"; these are the common ones.",
     {
         {"%artist%", "The artist.", "%artist%", "Alpha"},
         {"%title%", "The title of the track.", "%title%", "Song One"},
         {"%album%", "The album.", "%album%", "First Album"},
         {"%album artist%",
          "The album's artist: its own tag (ALBUMARTIST, ALBUM ARTIST, TPE2 or aART in the file), else the "
          "artist, else the composer, else the performer, as players fall back. $meta(album artist) gives the "
          "tag alone.",
          "%album artist%", "Alpha"},
         {"%albumartist%", "The same field as %album artist%, under the tag's own name.", "%albumartist%", "Alpha"},
         {"%date%", "The date or year of the recording, as the file writes it.", "%date%", "1999-05-14"},
         {"%year%", "The year tag, else the year of the date: its first run of exactly four digits (2001 from "
                    "2001-05-14 or 14.05.2001); absent when there is neither.",
          "%year%", "1999"},
         {"%composer%", "The composer.", "$if2(%composer%,no composer)", "no composer"},
         {"%performer%", "The performer.", "$if2(%performer%,no performer)", "no performer"},
         {"%genre%", "The genre.", "%genre%", "Rock"},
         {"%tracknumber%", "The track's number on its disc, the number alone (3, from 03 or 3/11).", "%tracknumber%", "3"},
         {"%totaltracks%", "The number of tracks on the disc, from TRACKTOTAL, TOTALTRACKS or n/total.",
          "%tracknumber%/%totaltracks%", "3/11"},
         {"%discnumber%", "The disc's number, the number alone.", "%discnumber%", "1"},
         {"%totaldiscs%", "The number of discs, from DISCTOTAL, TOTALDISCS or n/total.", "%totaldiscs%", "2"},
         {"%comment%", "A comment (XSPF annotation).", "%comment%", "?"},
         {"%grouping%", "The group a playlist puts the entry in (M3U #EXTGRP).", "[%grouping%]", ""},
         {"%playlist title%", "The title of the playlist the entry was read from (M3U #PLAYLIST, XSPF title).",
          "[%playlist title%]", ""},
         {"%playlist creator%", "The creator of the playlist the entry was read from (XSPF creator).",
          "[%playlist creator%]", ""},
         {"%cue sheet%", "For a track of a CUE sheet: the sheet's path.", "[%cue sheet%]", ""},
         {"%cue start%",
          "For a track of a CUE sheet, or one an XSPF time range names: where it starts in its audio file, in "
          "seconds to the millisecond.",
          "[%cue start%]", ""},
         {"%codec%", "The audio file's codec: FLAC, MP3, Vorbis, Opus, AAC, ALAC, PCM, ...", "%codec%", "FLAC"},
         {"%bitrate%", "The average bitrate in kbit/s.", "%bitrate% kbit/s", "905 kbit/s"},
         {"%samplerate%", "The sample rate in Hz.", "%samplerate%", "44100"},
         {"%channels%", "The number of channels.", "%channels%", "2"},
         {"%filesize%", "The audio file's size in bytes.", "%filesize%", "23252134"},
     }},
    {"Special fields",
     "Fields the player makes from the entry and its place in the playlist; their names start with an "
     "underscore. The file's parts come from where the entry is.",
     {
         {"%_length%", "The length as m:ss, or h:mm:ss from one hour on, seconds rounded down; absent when unknown.",
          "%_length%", "3:25"},
         {"%_length_seconds%", "The length in whole seconds; absent when unknown.", "%_length_seconds%", "205"},
         {"%_length_seconds_fp%", "The length in seconds to the millisecond; absent when unknown.",
          "%_length_seconds_fp%", "205.500"},
         {"%_path%", "The location as the playlist wrote it, or the input as given.", "%_path%",
          "/music/Alpha/First Album/03 Song One.flac"},
         {"%_location%", "Where the entry is: the absolute, clean local path or the URL, as the player resolved it.",
          "%_location%", "/music/Alpha/First Album/03 Song One.flac"},
         {"%_filename%", "The file name without its extension.", "%_filename%", "03 Song One"},
         {"%_filename_ext%", "The file name with its extension.", "%_filename_ext%", "03 Song One.flac"},
         {"%_directoryname%", "The name of the folder the file is in.", "%_directoryname%", "First Album"},
         {"%_playlist_number%", "The entry's 1-based place in the playlist, zero-padded to the digits of the total.",
          "%_playlist_number%", "03"},
         {"%_playlist_total%", "The number of entries in the playlist.", "%_playlist_total%", "12"},
     }},
};

// The numeric results can be checked by hand: %date% is 1999-05-14 and reads as the integer 1999,
// so $ifgreater against 2000 takes its else branch and $sub with 1900 gives 99; 205 seconds give 3
// for $div and 25 for $mod by 60. Results are stored as the raw characters a script yields,
// control characters included. The first \x03 of the $rgb result is a literal of its own because a
// hex escape takes in every hex digit that follows, and the f of ff0000 is one.
const std::vector<reference_section> functions_sections{
    {"Functions",
     "Names are case-insensitive. A function's result is a text and a truth value: the conditions give the "
     "chosen branch with its truth; the text functions are as true as their first argument; $and, $or, $not, "
     "$strcmp and $stricmp give only a truth value. Numbers are 64-bit integers read from the start of a text "
     "(12abc is 12, abc is 0); arithmetic saturates instead of wrapping, and a division by zero gives the "
     "dividend. Lengths and positions count characters, not bytes.",
     {
         {"$if(c,a[,b])", "a when c is true, else b (or nothing).", "$if(%date%,from %year%,undated)", "from 1999"},
         {"$if2(a,b)", "a when a is true, else b.", "$if2(%comment%,no comment)", "no comment"},
         {"$if3(a,b,...,else)", "The first true argument, else the last one.", "$if3(%comment%,%genre%,none)", "Rock"},
         {"$ifequal(x,y,a,b)", "a when x and y are equal as integers, else b.", "$ifequal(%tracknumber%,3,third,other)",
          "third"},
         {"$ifgreater(x,y,a,b)", "a when x is greater than y as integers, else b.", "$ifgreater(%date%,2000,new,old)",
          "old"},
         {"$iflonger(s,n,a,b)", "a when s has more than n characters, else b.", "$iflonger(%title%,5,long,short)", "long"},
         {"$and(x,...)", "True when every argument is true.", "$if($and(%artist%,%date%),both,not both)", "both"},
         {"$or(x,...)", "True when any argument is true.", "$if($or(%comment%,%genre%),some,none)", "some"},
         {"$not(x)", "True when x is false.", "$if($not(%comment%),no comment)", "no comment"},
         {"$strcmp(a,b)", "True when a and b are the same text.", "$if($strcmp(%artist%,Alpha),same,different)", "same"},
         {"$stricmp(a,b)", "True when a and b are the same text without regard to case.",
          "$if($stricmp(%artist%,ALPHA),same,different)", "same"},
         {"$len(s)", "The number of characters of s.", "$len(%title%)", "8"},
         {"$left(s,n)", "The first n characters of s.", "$left(%title%,4)", "Song"},
         {"$cut(s,n)", "The same as $left.", "$cut(%album%,5)", "First"},
         {"$right(s,n)", "The last n characters of s.", "$right(%title%,3)", "One"},
         {"$pad(s,n[,c])", "s padded on the right to n characters with c (the first character of the third "
                           "argument; default a space).",
          "$pad(%artist%,8,.)", "Alpha..."},
         {"$pad_right(s,n[,c])", "s padded on the left to n characters.", "$pad_right(%tracknumber%,3)", "  3"},
         {"$padcut(s,n[,c])", "s cut or padded on the right to exactly n characters.", "$padcut(%album%,8)", "First Al"},
         {"$upper(s)", "s in upper case.", "$upper(%artist%)", "ALPHA"},
         {"$lower(s)", "s in lower case.", "$lower(%artist%)", "alpha"},
         {"$caps(s)", "Every word of s with a capital first letter and the rest in lower case.", "$caps(song ONE)",
          "Song One"},
         {"$trim(s)", "s without spaces at its start and end.", "$trim('  padded  ')", "padded"},
         {"$replace(s,a1,b1,...)", "Every a1 in s replaced by b1, then in that every a2 by b2, and so on.",
          "$replace(%album%,First,1st)", "1st Album"},
         {"$repeat(s,n)", "s n times.", "$repeat(-,5)", "-----"},
         {"$insert(s,t,n)", "s with t inserted after its first n characters.", "$insert(%title%,X,4)", "SongX One"},
         {"$strstr(s,t)", "The 1-based character position of t in s; 0 when it is absent.", "$strstr(%title%,One)", "6"},
         {"$num(n,len)", "n zero-padded to len characters, sign included.", "$num(%tracknumber%,2)", "03"},
         {"$add(a,b,...)", "The sum.", "$add(%tracknumber%,10)", "13"},
         {"$sub(a,b,...)", "a minus the others.", "$sub(%date%,1900)", "99"},
         {"$mul(a,b,...)", "The product.", "$mul(%tracknumber%,4)", "12"},
         {"$div(a,b,...)", "a divided by the others, rounded toward zero.", "$div(%_length_seconds%,60)", "3"},
         {"$mod(a,b,...)", "The remainder of a divided by the others.", "$mod(%_length_seconds%,60)", "25"},
         {"$min(a,...)", "The smallest argument.", "$min(%tracknumber%,2,7)", "2"},
         {"$max(a,...)", "The largest argument.", "$max(%tracknumber%,2,7)", "7"},
         {"$tab([n])", "n tabs (default 1); the Plain Text format right-aligns the text after the last one.",
          "%title%$tab()%_length%", "Song One\t3:25"},
         {"$crlf()", "A line break (CR LF).", "%artist%$crlf()%title%", "Alpha\r\nSong One"},
         {"$char(n)", "The character with code n; nothing when n is no valid character.", "$char(65)", "A"},
         {"$rgb(r,g,b)", "A colour code: the byte 0x03, rrggbb in hex, 0x03; $rgb() goes back to the default "
                         "colour. The formats remove colour codes from their output.",
          "$rgb(255,0,0)%genre%$rgb()", "\x03" "ff0000\x03Rock\x03\x03"},
         {"$directory(path[,n])", "The name of the folder path is in, or of the one n levels up.",
          "$directory(%_path%,2)", "Alpha"},
         {"$ext(path)", "The extension of the file name, without its dot.", "$ext(%_path%)", "flac"},
         {"$filename(path)", "The file name without its folder and extension.", "$filename(%_path%)", "03 Song One"},
         {"$meta(name)", "The entry's field of that name as it is stored, without the fallbacks of %album artist% "
                         "and %year%; nothing (and false) when the entry lacks it.",
          "$meta(genre) $if2($meta(year),no year tag)", "Rock no year tag"},
     }},
};

// `text` wrapped at `width` columns, each line starting with `indent`.
std::string wrapped(std::string_view text, std::string_view indent, std::size_t width = 78) {
    std::string out;
    // The indent counts towards the width. A line longer than the indent is one that already holds
    // a word, which the two tests below rely on.
    std::string line(indent);
    while (!text.empty()) {
        // Without a further space, find gives npos and the word is the whole rest. Two spaces in a
        // row give an empty word, which keeps both spaces within a line.
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The 1 is the space before the word, so a line of exactly `width` characters still fits.
        // A line that holds only the indent is never broken, so a word too long for the width
        // stands alone with no blank line before it. Lengths are in bytes, which equal columns for
        // the ASCII texts of these tables.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
        // The last word has to take the whole rest away: npos + 1 wraps to 0, which would remove
        // nothing and keep the loop on that word for ever.
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    // The line being filled has not been added yet when the text runs out. An empty text gives one
    // line of just the indent.
    return out + line + "\n";
}

// The place, the total and the length are written out here, not read from the sample, so they must
// change along with its 3, 12 and 205.5 (205 whole seconds are 3:25). The location and the fields
// are read from it.
std::string describe_sample() {
    std::string text = "The examples show what they give for the 3rd of 12 entries, the file " + std::string(sample.location) +
                       " (3:25 long), whose fields are";
    for (std::size_t i = 0; i < sample.fields.size(); ++i) {
        // The first field follows a space, the last one "and", the others a comma. The test for
        // the first comes first, so a list of a single field gets no "and".
        text += (i == 0 ? " " : i + 1 == sample.fields.size() ? " and " : ", ") + std::string(sample.fields[i].name) +
                " \"" + std::string(sample.fields[i].value) + "\"";
    }
    return text + ".";
}

// The text with scdoc's formatting characters escaped.
}  // namespace

// These three return references to this file's own tables, which last until the process exits. The
// tables are filled during start-up, so a static initialiser in another source file may run before
// them and must not call these.
const reference_sample& sample_entry() { return sample; }
const std::vector<reference_section>& fields_reference() { return fields_sections; }
const std::vector<reference_section>& functions_reference() { return functions_sections; }

// Spells out control characters so that a result stays on one line: the $crlf example shows its
// line break as \r\n between Alpha and Song One. Other characters, a backslash among them, are
// copied as they are.
std::string visible_result(std::string_view result) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (const char c : result) {
        // A plain char may be signed. As unsigned, the bytes of UTF-8 text beyond ASCII are 128 or
        // more instead of negative, so they miss the test against 0x20 and are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte < 0x20) {
            // Always two digits, high half first: byte 3 gives 0 and 3, hence \x03, and the $rgb
            // example reads \x03ff0000\x03Rock\x03\x03.
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

// The indent shows the level: titles at the margin, introductions and syntaxes at 2, descriptions
// and examples at 6. Each piece ends its own last line, so the line break put before a title or a
// syntax comes out as a blank line.
std::string reference_as_text(const std::vector<reference_section>& sections) {
    std::string out = wrapped(describe_sample(), "");
    for (const reference_section& section : sections) {
        out += "\n" + std::string(section.title) + "\n";
        out += wrapped(section.introduction, "  ");
        for (const reference_item& item : section.items) {
            out += "\n  " + std::string(item.syntax) + "\n";
            out += wrapped(item.description, "      ");
            // The example is not wrapped, since a line break in place of a space would misstate a
            // script or result that the reader should see exactly.
            out += "      e.g. " + std::string(item.example) + "  gives  " + visible_result(item.result) + "\n";
        }
    }
    return out;
}

// Gives paragraphs and ## sections without scdoc's page header, so the answer is a part of a page
// and not a whole one. Each text is escaped by itself and the markup is put around it; escaping
// the joined string would turn the headings and bold marks into plain characters.
std::string reference_as_scdoc(const std::vector<reference_section>& sections) {
    std::string out = scdoc_escaped(describe_sample()) + "\n";
    for (const reference_section& section : sections) {
        // Blank lines set the heading apart from the text around it. Nothing is wrapped here,
        // because paragraphs are filled when the man page is shown.
        out += "\n## " + scdoc_escaped(section.title) + "\n\n" + scdoc_escaped(section.introduction) + "\n";
        for (const reference_item& item : section.items) {
            // visible_result runs before the escaping, so that the backslashes it writes go
            // through it too; to scdoc a backslash is itself an escape. It also keeps a raw tab or
            // line break out of a layout that is made of tabs and lines. The leading tab sets the
            // description and its example under the syntax.
            out += "\n*" + scdoc_escaped(item.syntax) + "*\n\t" + scdoc_escaped(item.description) + " Example: *" +
                   scdoc_escaped(item.example) + "* gives *" + scdoc_escaped(visible_result(item.result)) + "*\n";
        }
    }
    return out;
}

}  // namespace vantory::cli
