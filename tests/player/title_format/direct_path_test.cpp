// The direct path against the interpreter: every script of the table that takes it gives, for
// every entry of the table, the text and truth the interpreter gives.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "player/title_format/title_format.h"
#include "tests/support/playlist_entries.h"

namespace vantory::player {
namespace {

// One row of the table: an entry with the playlist number and total it is formatted under. The
// name serves only to tell in a failure which row differed.
struct entry_case {
    const char* name;
    playlist_entry entry;
    int32_t number;
    int32_t total;
};

// Builds the rows afresh on each call, long titles included, so every script added to either table
// costs another full set of them.
std::vector<entry_case> entry_cases() {
    // NaN compares false with every number, so a check such as length <= 0 lets it through; a
    // length has to be tested for it separately.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string long_title(700 * 1024, 't');            // twice of it passes max_text_bytes
    const std::string longer_than_a_line(max_text_bytes + 3, 'x');
    // One byte short of the limit, so the first euro sign's three bytes start on the last byte
    // allowed. A plain cut at the limit would keep one byte of the character and leave invalid
    // UTF-8.
    std::string cut_inside_a_character(max_text_bytes - 1, 'a');
    cut_inside_a_character += "\xE2\x82\xAC\xE2\x82\xAC";  // the limit falls inside a euro sign
    // The rows differ in what the two evaluations could treat differently: tags that are missing
    // against tags that are present but empty, lengths that are zero, negative, NaN, infinite or
    // 1e300, bytes that are not UTF-8, control characters used as separators, and a number above
    // its total (123456 of 999).
    return {
        {"tagged", make_entry("../F/x.y.flac", "/music/F/x.y.flac",
                              {{"artist", "A"}, {"title", "T"}, {"album", "Caf\xC3\xA9"}, {"date", "2001-05-14"}}, 245.9),
         3, 12},
        {"stream, no tags, no length", make_entry("http://radio.example/stream/7", "http://radio.example/stream/7", {}, nan),
         7, 1000000},
        {"nothing at all", make_entry("", "", {}, 0), 0, 0},
        {"empty values", make_entry("a.flac", "", {{"artist", ""}, {"title", ""}}, -1), 1, 1},
        {"colour codes and tabs in values",
         make_entry("c:\\x\\b.mp3", "", {{"artist", "\x03" "ff0000\x03red\tx"}, {"title", "\x03\x03"}}, 3600),
         99, 100},
        {"invalid UTF-8", make_entry("\xFF\xFE.ogg", "/\xC3", {{"artist", "\xC3"}, {"title", "\xE2\x82"}}, 61.25), 5, 5},
        {"infinite length, only an album artist",
         make_entry("x", "", {{"album artist", "V"}, {"composer", "C"}}, std::numeric_limits<double>::infinity()), 1, 9},
        {"separators in the location and the cue sheet",
         make_entry("a\x1f" "b%25.flac", "/m/a\x1f" "b%25.flac",
                    {{"cue sheet", "FILE \"x%.wav\"\x1f\x03"}, {"cue start", "1:02"}, {"tracknumber", "3"},
                     {"comment", "%%"}},
                    61.2505),
         2, 3},
        {"huge length, a number past the total", make_entry("x", "", {{"year", "1999"}}, 1e300), 123456, 999},
        {"some hundred bytes", make_entry("x", "", {{"title", std::string(300, 't')}, {"artist", std::string(200, 'a')}}, 10),
         1, 1},
        {"long title", make_entry("x", "", {{"title", long_title}, {"artist", long_title}}, 10), 1, 1},
        {"title past the line limit", make_entry("x", "", {{"title", longer_than_a_line}}, 10), 1, 1},
        {"limit inside a character", make_entry("x", "", {{"title", cut_inside_a_character}}, 10), 1, 1},
    };
}

// The command's display format, which Plain Text formats with, and the HTML format's own.
const char* const display_format = "[%artist% - ]$if2(%title%,%_filename%)$tab()[%_length%]";
// The separators stand inside the brackets with their fields, so an entry without an artist loses
// the dash too. The parentheses are quoted to come out as text.
const char* const html_format = "[%_playlist_number%. ][%artist% - ]$if(%title%,%title%,%_filename_ext%)[ '('%_length%')']";
// The extras' fixed columns, with their separators escaped in the location and the cue sheet.
const char* const extras_columns =
    "[$replace($if2(%_location%,%_path%),'%','%25',$char(31),'%1F',$char(3),'%03')]$char(31)"
    "[%artist%]$char(31)[%title%]$char(31)"
    "[%album%]$char(31)[%tracknumber%]$char(31)[%discnumber%]$char(31)"
    "[$if2(%_length_seconds_fp%,%_length_seconds%)]$char(31)[$replace(%_filename%,$char(31),' ')]$char(31)"
    "[%comment%]$char(31)[%grouping%]$char(31)[%playlist title%]$char(31)[%playlist creator%]$char(31)"
    "[$replace(%cue sheet%,'%','%25',$char(31),'%1F',$char(3),'%03')]$char(31)[%cue start%]";

// Scripts that take the direct path.
const char* const direct_scripts[] = {
    display_format,
    html_format,
    extras_columns,
    "$replace(%artist%,a,b)|$replace(%title%,,x,t,TT,T,t)|$replace(%missing%,?,q)|$replace(%album%,\xC3,x)",
    "$replace($if3(%missing%,%nope%,%title%),T,$char(3))$replace($if2(%missing%,%nope%),?,)$replace(%title%,t,tt)",
    "$replace($if(%title%,%title%,%artist%),T,x)[$replace(%missing%,x,y)]$replace(%_path%,/,\\,.,)",
    "[%artist% - ]%title%$tab()$tab()[%_length%]",
    "",
    "plain text only",
    "%missing%",
    "[%missing%]",
    "[[%artist%]x]y",
    "[%_playlist_number%$char(31)][$char(31)%missing%][x%title%y][%title%z][z%empty%][%_length_seconds%]",
    "[a[%missing%]b%artist%]",
    "[x$tab(3)]%title%$tab(-1)$tab(0)$tab(2)",
    "%artist%$char(31)%title%$char(31)$crlf()$rgb(255,0,9999)$rgb()",
    "$if2(%missing%,%title%)$if2(%title%,%missing%)$if2(%missing%,%nope%)$if2(%artist%,x)$if2(,)",
    "$if3(%missing%,%nope%,%title%,else)$if3(%missing%,%nope%,else)$if3(%title%,%title%)",
    "$if(%artist%,%title%)|$if(%missing%,%title%)|$if(%missing%,%title%,%album%)|$if(,%title%,%artist%)",
    "$if(%title%,%title%,%title%)$if(%title%,%title%,%title%)",
    "$if(%title%,%title%)|$if(%missing%,%missing%)|$if(%missing%,%missing%,%_length%)|$if(%_length%,%_length%,x)",
    "[%_length%][%_length_seconds%][%_length_seconds_fp%][%_path%][%_location%]",
    "%_filename%|%_filename_ext%|%_directoryname%|%_playlist_number%/%_playlist_total%",
    "%album artist%|%albumartist%|%year%|%ALBUM%|%Title%",
    "'['%artist%']' it''s ''",
    "$if($upper(x),%title%,%artist%)[$len(abc)%artist%][$add(1,2)]",
    "[$repeat(ab,5)%missing%]$repeat(c,3)",
    "[$unknown(x) %missing%]",  // an error is true, so the section shows
    "$unknown(%artist%)",  // renders its error alone
    "%artist%'unclosed",
};

// Scripts the interpreter keeps.
const char* const interpreted_scripts[] = {
    "$replace(%artist%,%title%,x)",
    "$replace($if(%artist%,%title%),a,b)",
    "$upper(%artist%)",
    "$meta(artist)",
    "$if2(%artist% - %title%,x)",
    "$if2([%artist%],x)",
    "$repeat(x,100000)",  // a long constant
    "$if(%missing%,[%title%],%artist%)",
    "$if(%title%,$if2(%artist%,%title%))",
    "[%artist%$unclosed(%title%]",
};

// Formats every row twice with one compiled script, by evaluate and by the interpreter alone, and
// compares the results. The checks are EXPECTs, so one run reports every row that differs.
void expect_same_texts(const title_format_script& script, const char* what) {
    // The returned vector lives until the loop ends, so the entry handed to each context stays
    // valid through both evaluations.
    for (const entry_case& each : entry_cases()) {
        const title_format_context context{each.entry, each.number, each.total};
        // Starts out filled, unlike the interpreter's string, because callers may reuse one string
        // from line to line. An evaluate that appended, or that left the string alone when a
        // script renders nothing, would differ here.
        std::string direct = "left from the line before";
        std::string interpreted;
        const bool direct_truth = script.evaluate(context, direct);
        const bool interpreted_truth = script.evaluate_by_interpreter(context, interpreted);
        EXPECT_EQ(direct, interpreted) << what << " for " << each.name;
        // Truth is compared apart from the text because equal texts do not prove it equal, and it
        // is what decides whether a section shows or which branch an $if takes.
        EXPECT_EQ(direct_truth, interpreted_truth) << what << " for " << each.name;
    }
}

// A new script form that gets a direct path belongs in direct_scripts, where this test holds it to
// the interpreter's result for every row.
TEST(direct_path, gives_the_interpreters_text_and_truth_for_every_entry) {
    for (const char* text : direct_scripts) {
        const title_format_script script = compile_title_format(text);
        // Without this check a script that fell back to the interpreter would be compared with
        // itself and pass, proving nothing about the direct path.
        EXPECT_TRUE(script.has_direct_path()) << text;
        expect_same_texts(script, text);
    }
}

// The counterpart of the test above: it pins which scripts have no direct path. Teaching the
// direct path one of these forms makes it fail until the script moves to the other table.
TEST(direct_path, other_scripts_stay_on_the_interpreter) {
    for (const char* text : interpreted_scripts) {
        const title_format_script script = compile_title_format(text);
        EXPECT_FALSE(script.has_direct_path()) << text;
        // evaluate must still give the interpreter's text and truth here, and replace what the
        // string held before.
        expect_same_texts(script, text);
    }
    // Constants are kept as text up to one line's worth: a short script could otherwise
    // compile to gigabytes of them.
    std::string many_constants = "%title%";
    // About 1,600 characters of script ask for 100 * 60000 = 6,000,000 bytes of constants. The
    // pieces are separate calls, so a limit on each one alone would not bound their sum.
    for (int i = 0; i < 100; ++i) many_constants += "$repeat(x,60000)";
    const title_format_script script = compile_title_format(many_constants);
    // Only the choice made at compile time is checked; this script is not evaluated.
    EXPECT_FALSE(script.has_direct_path());
}

}  // namespace
}  // namespace vantory::player
