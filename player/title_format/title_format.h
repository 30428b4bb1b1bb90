#pragma once
// The player's title-formatting language: a script turns a playlist entry into one line of text.
// Compile a script once, then evaluate it for any number of entries, from any number of threads.
//
// The language
//   abc            plain characters are copied. `(` is always plain; `,` and `)` end an argument
//                  directly inside a function's argument list and are plain elsewhere (also
//                  inside a section within the arguments).
//   'a[b]'         quoted text is copied literally; `''` is one apostrophe, inside quotes too.
//   %name%         the entry's field named by all text up to the next `%` (case-insensitive);
//                  a missing field gives "?".
//   [ ... ]        an optional section: its text only when something inside it is true.
//   $name(a, ...)  a function call; names are case-insensitive, `$name()` has no arguments.
//
// Every piece has a text and a truth value: a field is true when present; literal text is false;
// a sequence is true when any part is; a section is as true as its content. Functions:
//   $if(c,a[,b]) $if2(a,b) $if3(a,...,else)        the chosen branch, with its truth
//   $ifequal(x,y,a,b) $ifgreater(x,y,a,b)           compare x and y as integers
//   $iflonger(s,n,a,b)                              a when s has more than n characters
//   $and(...) $or(...) $not(x) $strcmp(a,b) $stricmp(a,b)
//                                                   truth only, no text
//   $len(s) $left(s,n) $cut(s,n) $right(s,n) $upper(s) $lower(s) $caps(s) $trim(s)
//   $pad(s,n[,c]) pads on the right to n characters, $pad_right(s,n[,c]) on the left,
//   $padcut(s,n[,c]) cuts or pads to exactly n; c is the first character of the third argument
//   (default a space)
//   $replace(s,a1,b1,a2,b2,...) every a1 by b1, then in that result every a2 by b2, ...
//   $repeat(s,n) $insert(s,t,n) (t after the first n characters)
//   $strstr(s,t) the 1-based character position of t in s, 0 when absent
//   $directory(path[,n]) $ext(path) $filename(path) (the file name without extension)
//                                                   all these are as true as their first argument
//   $meta(name)    the entry's field named by the text (case-insensitive) as it is stored, no
//                  fallback: $meta(album artist) is the tag alone; nothing and false when absent
//   $num(n,len) n zero-padded to len characters, sign included ("-05"); as true as n
//   $add $sub $mul $div $mod $min $max (two or more arguments for sub, div, mod): true when any
//   argument is
//   $tab([n]) n tabs (default 1), $crlf(), $char(n) the character n (nothing when n is no
//   valid character), $rgb(r,g,b) the colour code 0x03 rrggbb 0x03 (lower-case hex, each part
//   clamped to 0..255), $rgb() 0x03 0x03: these are false, like literal text.
// Numbers are 64-bit integers read from the start of a text ("12abc" is 12, "abc" is 0).
// Arithmetic saturates at the 64-bit limits instead of wrapping; a division or modulo by zero
// gives the dividend. Lengths and positions count characters (code points); a byte that is
// not valid UTF-8 counts as one character and is copied as it is.
//
// Special fields: %_length% (m:ss, h:mm:ss from one hour, seconds rounded down; absent when the
// length is unknown), %_length_seconds% (absent when unknown), %_length_seconds_fp% (seconds
// with three decimals, rounded to the millisecond: "61.250"; absent when unknown), %_path% (the
// location as written), %_location% (where the entry is: the absolute, clean local path or the
// URL, as the player resolved it), %_filename% (no extension), %_filename_ext%,
// %_directoryname%, %_playlist_number%
// (zero-padded to the digit count of the total) and %_playlist_total% (both absent outside a
// playlist). File parts come from the resolved location, or the written one when that is empty.
//
// Fields with a fallback: %album artist% (or %albumartist%) is the album artist tag, else the
// first of %artist%, %composer%, %performer% the entry has; %year% is the year tag, else the
// first run of exactly four digits in %date% ("2001" from "2001-05-14"), absent when neither.
//
// Fields the player's readers fill (any other tag a file carries is there too, by its lower-case
// name): %artist% %title% %album% %album artist% %date% %genre% %comment%; %tracknumber% and
// %discnumber% the number alone ("3", not "03/11"), %totaltracks% and %totaldiscs%; from the
// audio file's properties %codec% (FLAC, MP3, Vorbis, Opus, AAC, ALAC, PCM, ...), %bitrate%
// (kbit/s), %samplerate% (Hz), %channels% and %filesize% (bytes). Several values of one tag are
// joined with ", ".
//
// Errors never stop a script: an unknown function, a wrong argument count or a syntax error
// renders as a bracketed text at its place ("[unknown function: foo]") and the rest of the
// line still renders; an unclosed construct renders its error followed by its content. An
// error counts as true, so an optional section around it still shows it.
//
// Limits against hostile scripts: sections and calls nest at most max_nesting_depth deep (a
// deeper construct is skipped and renders "[nesting too deep]"); the text of one evaluation,
// each function argument and each function result are cut at max_text_bytes on a character
// boundary; once an evaluation has written max_written_bytes in all, intermediate results
// included, further text is dropped; a script longer than max_script_bytes compiles to its
// error alone.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "player/playlist/entry_view.h"

namespace vantory::player {

inline constexpr int max_nesting_depth = 128;
inline constexpr std::size_t max_text_bytes = std::size_t(1) << 20;
inline constexpr std::size_t max_written_bytes = std::size_t(64) << 20;
inline constexpr std::size_t max_script_bytes = std::size_t(16) << 20;

// What compiling a script found. Only the first error is described; all of them render.
struct compile_result {
    bool ok = true;
    // 0-based character (code point) offset of the first error in the script; -1 when ok.
    int32_t offset = -1;
    // What the first error is, as it renders without brackets ("unknown function: foo").
    std::string description;
};

// What a script is evaluated for. The entry must outlive the evaluation.
struct title_format_context {
    entry_view entry;
    int32_t playlist_number = 0;  // 1-based position in the playlist; 0 when not in one
    int32_t playlist_total = 0;   // the playlist's entry count
};

struct title_format_program;
class direct_path;

// A compiled script. Copies share the compiled program; it never changes after compiling.
class title_format_script {
public:
    // The empty script: evaluates to "" and false, as does a script moved from.
    title_format_script();

    // The outcome of compiling; the script runs either way.
    const compile_result& result() const;

    // Replaces the contents of `out` with the script's text for `context` and answers its truth.
    // Reuses the capacity of `out` for intermediate results: keep `out` between calls and a
    // typical script allocates nothing. Never throws except std::bad_alloc.
    // Scripts of fields, literal text, sections, $if/$if2/$if3 of fields and $replace of a
    // field by fixed texts (the formats' own) take a direct path that copies the field bytes;
    // all else runs the interpreter.
    bool evaluate(const title_format_context& context, std::string& out) const;
    // The same as evaluate, always by the interpreter: what the direct path is checked against.
    bool evaluate_by_interpreter(const title_format_context& context, std::string& out) const;
    // Whether evaluate takes the direct path.
    bool has_direct_path() const { return direct_ != nullptr; }

    // The names of the %fields% the script reads (lower case, the special fields and those
    // with a fallback left out), each once, in the order they first appear.
    std::vector<std::string> field_names() const;

private:
    friend title_format_script compile_title_format(std::string_view script);
    title_format_script(std::shared_ptr<const title_format_program> program, std::shared_ptr<const direct_path> direct);
    std::shared_ptr<const title_format_program> program_;
    std::shared_ptr<const direct_path> direct_;  // null when the script needs the interpreter
};

// Compiles `script` (UTF-8; invalid bytes are copied as they are). Always answers a runnable
// script; its result() says whether the text was free of errors.
title_format_script compile_title_format(std::string_view script);

}  // namespace vantory::player
