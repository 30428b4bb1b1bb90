// The language at work: each table row is a script, the text it gives for a fixed entry and
// its truth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "player/title_format/title_format.h"

namespace vantory::player {
namespace {

struct row {
    const char* script;
    std::string expected;
    // What evaluate returns. Plain text leaves it false however much is written, while a field
    // that exists makes it true even when its value is empty.
    bool truth;
};

// The two paths differ so that %_path%, which gives location, can be told from %_location%, which
// gives resolved. The name has two dots to show that only the last part is cut off as the
// extension, and the length of 245.9 shows that whole seconds are not rounded up.
playlist_entry tagged_entry() {
    playlist_entry entry;
    entry.location = "../Folder/x.y.flac";
    entry.resolved = "/music/Folder/x.y.flac";
    entry.fields = {{"artist", "A"}, {"title", "T"}, {"album", "Café Crème"}, {"tracknumber", "7"},
                    {"empty", ""}, {"album artist", "Various"}};
    entry.length = 245.9;
    return entry;
}

std::string format(const std::string& script, const playlist_entry& entry, int32_t number, int32_t total,
                   bool* truth = nullptr) {
    const title_format_script compiled = compile_title_format(script);
    // A compile error is recorded but does not stop the helper, so the caller's comparison also
    // shows the text with the error in place.
    EXPECT_TRUE(compiled.result().ok) << script << ": " << compiled.result().description;
    std::string out;
    const bool answer = compiled.evaluate({entry, number, total}, out);
    if (truth) *truth = answer;
    return out;
}

// Every row is evaluated as entry 3 of 12, which is why the playlist number appears as "03".
void expect_rows(const std::vector<row>& rows, const playlist_entry& entry = tagged_entry()) {
    for (const row& each : rows) {
        bool truth = false;
        EXPECT_EQ(format(each.script, entry, 3, 12, &truth), each.expected) << each.script;
        EXPECT_EQ(truth, each.truth) << each.script;
    }
}

// A section appears only when something inside it is true. In "[a[%missing%]b%artist%]" the inner
// section vanishes, the artist makes the outer one true, and "abA" remains. Two quotes in a row
// give one apostrophe, inside and outside a quoted part, while a single quoted part keeps %, $ and
// brackets as plain text.
TEST(title_format, text_fields_quotes_and_sections) {
    expect_rows({
        {"", "", false},
        {"plain (text), too", "plain (text), too", false},
        {"%artist%", "A", true},
        {"%ARTIST% %Title%", "A T", true},
        {"%album artist%", "Various", true},
        {"%missing%", "?", false},
        {"%empty%", "", true},
        {"'%artist%[x]$if(,)'", "%artist%[x]$if(,)", false},
        {"it''s 'it''s'", "it's it's", false},
        {"''''", "''", false},
        {"[%artist% - ]%title%", "A - T", true},
        {"[%missing% - ]%title%", "T", true},
        {"[literal only]", "", false},
        {"[a[%missing%]b]", "", false},
        {"[a[%missing%]b%artist%]", "abA", true},
        {"[%empty%]x", "x", true},
        {"x[%missing%]", "x", false},
    });
}

// Conditions look at truth and not at text: $if(x,%artist%,%title%) takes the last branch because
// the literal x is false. The result then has the truth of the branch chosen, so "yes" is false
// and %title% is true. $and, $or, $not and the two comparisons write nothing and only set the
// truth, which lets [$not(%missing%)shown] open a section.
TEST(title_format, conditionals_and_truth_functions) {
    // $ifequal and $ifgreater compare leading integers, so 07x equals 7, and 6 is not greater than
    // 6. $iflonger counts characters: "Café Crème" has 10, longer than 9 but not than 10, although
    // it takes 12 bytes.
    expect_rows({
        {"$if(%artist%,yes,no)", "yes", false},
        {"$if(%missing%,yes,no)", "no", false},
        {"$if(%missing%,yes)", "", false},
        {"$if(x,%artist%,%title%)", "T", true},
        {"$if2(%missing%,%title%)", "T", true},
        {"$if2(%artist%,%title%)", "A", true},
        {"$if2(%missing%,fallback)", "fallback", false},
        {"$if3(%missing%,%nope%,%title%,else)", "T", true},
        {"$if3(%missing%,%nope%,else)", "else", false},
        {"$ifequal(%tracknumber%,7,same,other)", "same", false},
        {"$ifequal(07x,7,same,other)", "same", false},
        {"$ifgreater(%tracknumber%,6,more,less)", "more", false},
        {"$ifgreater(6,6,more,less)", "less", false},
        {"$iflonger(%album%,9,long,short)", "long", false},
        {"$iflonger(%album%,10,long,short)", "short", false},
        {"$and(%artist%,%title%)", "", true},
        {"$and(%artist%,%missing%)", "", false},
        {"$or(%missing%,%title%)", "", true},
        {"$or(%missing%,x)", "", false},
        {"$not(%missing%)", "", true},
        {"[$not(%missing%)shown]", "shown", true},
        {"$strcmp(%artist%,A)", "", true},
        {"$strcmp(%artist%,a)", "", false},
        {"$stricmp(%album%,CAFÉ CRÈME)", "", true},
        {"$stricmp(abc,abcd)", "", false},
        {"$IF(%artist%,yes)", "yes", false},
        {"$if(%artist%,[%title%, (%album%)],no)", "T, (Café Crème)", true},
    });
}

// Positions from $strstr start at 1, and 0 means not found or an empty needle. Counts out of range
// are clamped: $left with -1 gives nothing, $right with 99 the whole text, and $insert at -5 or 9
// goes to the start or the end. The names of the padding functions tell where the text and not the
// fill ends up: $pad(é,3) fills behind it, $pad_right(ab,5) in front.
TEST(title_format, string_functions_count_characters) {
    // $replace applies its pairs one after the other to the whole text: "ab" becomes "bb" through
    // a,b and then "aa" through b,a. Within one pair the inserted text is not searched again, so
    // "aaaa" with aa,a gives "aa". Padding uses just the first character of its fill, as "-x"
    // shows. $caps starts a new word after a space, a bracket or a hyphen, but not after an
    // apostrophe.
    expect_rows({
        {"$len(%album%)", "10", true},
        {"$len(x)", "1", false},
        {"$left(%album%,3)", "Caf", true},
        {"$left(%album%,4)", "Café", true},
        {"$left(%album%,-1)", "", true},
        {"$cut(%album%,99)", "Café Crème", true},
        {"$right(%album%,5)", "Crème", true},
        {"$right(%album%,0)", "", true},
        {"$right(%album%,99)", "Café Crème", true},
        {"$pad(é,3)|", "é  |", false},
        {"$pad(%album%,3)", "Café Crème", true},
        {"$pad(ab,5,-x)", "ab---", false},
        {"$pad(ab,4,é)", "abéé", false},
        {"$pad_right(ab,5)", "   ab", false},
        {"$pad_right(é,3,0)", "00é", false},
        {"$padcut(%album%,4)", "Café", true},
        {"$padcut(ab,4,.)", "ab..", false},
        {"$upper(%album%)", "CAFÉ CRÈME", true},
        {"$lower(ÀÉÎ ΣΑΣ ДОМ Ÿ Ł)", "àéî σασ дом ÿ ł", false},
        {"$upper(straße ǆ)", "STRAßE ǆ", false},
        {"$caps(the wHO''s '('live')'-album)", "The Who's (Live)-Album", false},
        {"$caps(élan vital)", "Élan Vital", false},
        {"$trim(  a b \t)|", "a b|", false},
        {"$replace(%album%,é,e,è,e)", "Cafe Creme", true},
        {"$replace(abcabc,b,XX,XX,y)", "aycayc", false},
        {"$replace(ab,a,b,b,a)", "aa", false},
        {"$replace(aaa,,x)", "aaa", false},
        {"$replace(aaaa,aa,a)", "aa", false},
        {"$repeat(ab,3)", "ababab", false},
        {"$repeat(%artist%,0)", "", true},
        {"$insert(Café,XY,3)", "CafXYé", false},
        {"$insert(ab,X,-5)$insert(ab,X,9)", "XababX", false},
        {"$strstr(%album%,Cr)", "6", true},
        {"$strstr(%album%,zz)", "0", true},
        {"$strstr(abc,)", "0", false},
    });
}

// Results beyond the 64-bit range stop at its ends. The smallest value divided by -1 needs its own
// care, because the plain C++ division and remainder are both undefined there; the rows expect the
// largest value and 0. Dividing by zero gives back the first operand.
TEST(title_format, number_functions_use_saturating_64_bit_integers) {
    // Only the leading integer of an argument counts: " +12abc" is 12 and "x" is 0. Division
    // truncates toward zero, so -17 by 5 gives -3 with remainder -2. In $num the sign takes up one
    // place of the width, hence "-05". Rows with two calls show both results joined: "-29" is the
    // minimum -2 followed by the maximum 9.
    expect_rows({
        {"$add(%tracknumber%,3,-20)", "-10", true},
        {"$add(1,2)", "3", false},
        {"$sub(10,3,2)", "5", false},
        {"$mul(-4,5)", "-20", false},
        {"$div(17,5)$div(-17,5)", "3-3", false},
        {"$div(17,0)", "17", false},
        {"$mod(17,5)$mod(-17,5)", "2-2", false},
        {"$mod(17,0)", "17", false},
        {"$min(5,-2,9)$max(5,-2,9)", "-29", false},
        {"$add(9223372036854775807,1)", "9223372036854775807", false},
        {"$sub(-9223372036854775808,1)", "-9223372036854775808", false},
        {"$mul(9223372036854775807,-2)", "-9223372036854775808", false},
        {"$div(-9223372036854775808,-1)", "9223372036854775807", false},
        {"$mod(-9223372036854775808,-1)", "0", false},
        {"$add(99999999999999999999999,0)", "9223372036854775807", false},
        {"$add(-99999999999999999999999,0)", "-9223372036854775808", false},
        {"$add( +12abc,x)", "12", false},
        {"$num(%tracknumber%,3)", "007", true},
        {"$num(-5,3)", "-05", false},
        {"$num(1234,2)", "1234", false},
    });
}

// $char writes nothing for 0, negative values, surrogates such as 55296 (D800) and anything above
// 10FFFF, so no invalid UTF-8 arises. $rgb clamps each part to 0..255: 300 becomes ff and -5
// becomes 00. The expected strings are split after \x03 because the hex digits that follow would
// otherwise be read as part of the escape.
TEST(title_format, character_and_path_functions) {
    // $directory counts upward from the file: 1 is the folder that holds it, 2 the one above, and
    // a level beyond the root gives nothing. Dots in folder names do not make an extension, and
    // neither does the dot that begins a hidden file's name.
    expect_rows({
        {"a$tab()b$tab(3)c$tab(0)", "a\tb\t\t\tc", false},
        {"$crlf()", "\r\n", false},
        {"$char(65)$char(233)$char(8364)$char(128512)", "Aé€😀", false},
        {"[$char(0)$char(-1)$char(55296)$char(1114112)]x", "x", false},
        {"$rgb(255,0,16)x$rgb()", "\x03" "ff0010\x03x\x03\x03", false},
        {"$rgb(300,-5,171)", "\x03" "ff00ab\x03", false},
        {"$directory(/music/a/b/x.flac)", "b", false},
        {"$directory(/music/a/b/x.flac,2)$directory(/music/a/b/x.flac,9)", "a", false},
        {"$directory('C:\\Music\\x.mp3')", "Music", false},
        {"$ext(/a.b/x.tar.gz)$ext(/a.b/x)$ext(/a/.hidden)", "gz", false},
        {"$filename(http://host/live/stream.mp3)", "stream", false},
        {"$filename(%_path%)", "x.y", true},
    });
}

// The file names come from an entry whose location is relative, and field names ignore case here
// too, as %_Length% shows.
TEST(title_format, special_fields) {
    expect_rows({
        {"%_length%", "4:05", true},
        {"%_length_seconds%", "245", true},
        {"%_path%", "../Folder/x.y.flac", true},
        {"%_location%", "/music/Folder/x.y.flac", true},
        {"%_filename%", "x.y", true},
        {"%_filename_ext%", "x.y.flac", true},
        {"%_directoryname%", "Folder", true},
        {"%_playlist_number%/%_playlist_total%", "03/12", true},
        {"%_Length%", "4:05", true},
    });
    // Fractions are dropped, so 59.99 shows as 0:59. Zero, negative, infinite and NaN lengths
    // count as unknown, while 0.5 is known and shows as 0:00. Huge lengths are held at 9e18
    // seconds, which still fits a 64-bit integer: 1e300 becomes 9e18 / 3600 = 2500000000000000
    // hours.
    const struct {
        double length;
        std::string expected;
    } lengths[] = {
        {0.5, "0:00"}, {59.99, "0:59"}, {60, "1:00"}, {3599.9, "59:59"}, {3600, "1:00:00"},
        {36000 + 61, "10:01:01"}, {1e300, "2500000000000000:00:00"}, {std::nan(""), "?"}, {0, "?"}, {-5, "?"},
        {599.5, "9:59"}, {600, "10:00"}, {8.99e18, "2497222222222222:13:20"}, {HUGE_VAL, "?"},
    };
    for (const auto& each : lengths) {
        playlist_entry entry;
        entry.length = each.length;
        EXPECT_EQ(format("%_length%", entry, 1, 1), each.expected) << each.length;
    }
    // Unlike the whole seconds, the three decimals are rounded, and the carry may reach the
    // seconds: 59.9996 gives 60.000.
    const struct {
        double length;
        std::string expected;
    } fractions[] = {
        {61.25, "61.250"}, {0.0004, "0.000"}, {0.0015, "0.002"}, {59.9996, "60.000"}, {3725.5, "3725.500"},
        {245, "245.000"}, {std::nan(""), "?"}, {0, "?"},
    };
    for (const auto& each : fractions) {
        playlist_entry entry;
        entry.length = each.length;
        EXPECT_EQ(format("%_length_seconds_fp%", entry, 1, 1), each.expected) << each.length;
    }
}

// %album artist% and %year% fall back the way players do; $meta reads the tag alone.
TEST(title_format, album_artist_and_year_fall_back) {
    // The album artist is looked for in the artist, then the composer, then the performer. A year
    // comes from a run of exactly four digits anywhere in the date, so "14.05.2001" gives 2001 and
    // "12345-6" nothing; a year tag of its own goes first. $meta gives an empty text where a
    // missing field gives "?".
    const struct {
        std::vector<std::pair<std::string, std::string>> fields;
        const char* script;
        std::string expected;
    } rows[] = {
        {{{"album artist", "Various"}, {"artist", "A"}}, "%album artist%|%albumartist%|%ALBUMARTIST%", "Various|Various|Various"},
        {{{"artist", "A"}, {"composer", "C"}}, "%album artist%", "A"},
        {{{"composer", "C"}, {"performer", "P"}}, "%album artist%", "C"},
        {{{"performer", "P"}}, "%album artist%", "P"},
        {{{"title", "T"}}, "%album artist%|[%album artist%]", "?|"},
        {{{"artist", "A"}}, "$meta(album artist)|[$meta(Album Artist)]|$meta(ARTIST)", "||A"},
        {{{"album artist", "Various"}}, "$meta(album artist)", "Various"},
        {{{"date", "2001-05-14"}}, "%year%", "2001"},
        {{{"date", "14.05.2001"}}, "%year%", "2001"},
        {{{"date", "2001"}, {"year", "1999"}}, "%year%", "1999"},
        {{{"date", "12345-6"}}, "%year%", "?"},
        {{{"date", "May"}}, "[%year%]", ""},
        {{}, "%year%|$meta(year)", "?|"},
    };
    for (const auto& row : rows) {
        playlist_entry entry;
        for (const auto& [name, value] : row.fields) entry.fields.set(name, value);
        EXPECT_EQ(format(row.script, entry, 1, 1), row.expected) << row.script;
    }
}

TEST(title_format, playlist_number_is_padded_to_the_total) {
    // The width is the number of digits in the total: 7 of 1000 becomes "0007". A number longer
    // than its total is written in full, as 120 of 9 shows, and a number of 0 is unknown even when
    // the total is known.
    const struct {
        int32_t number;
        int32_t total;
        std::string expected;
    } rows[] = {
        {1, 1, "1"}, {1, 9, "1"}, {1, 12, "01"}, {12, 12, "12"}, {7, 1000, "0007"}, {1000, 1000, "1000"},
        {0, 0, "?"}, {0, 5, "?"}, {12345, 100000, "012345"}, {98765, 123456, "098765"}, {5, 99999, "00005"},
        {120, 9, "120"}, {3, 0, "3"}, {2147483647, 2147483647, "2147483647"}, {1, 2147483647, "0000000001"},
    };
    for (const auto& each : rows) {
        EXPECT_EQ(format("%_playlist_number%", playlist_entry{}, each.number, each.total), each.expected)
            << each.number << " of " << each.total;
    }
    EXPECT_EQ(format("[%_playlist_total%]", playlist_entry{}, 0, 0), "");
}

TEST(title_format, default_specs) {
    // The parentheses are quoted so that they are plain text next to the length, and the brackets
    // around them remove them together with an unknown length.
    const std::string export_spec = "[%_playlist_number%. ][%artist% - ]$if(%title%,%title%,%_filename_ext%)[ '('%_length%')']";
    const std::string display_spec = "[%artist% - ]$if2(%title%,%_filename%)$tab()[%_length%]";
    playlist_entry tagged;
    tagged.location = tagged.resolved = "/music/t.flac";
    tagged.fields = {{"artist", "A"}, {"title", "T"}};
    tagged.length = 245;
    playlist_entry untagged;
    untagged.location = untagged.resolved = "/music/x.flac";
    // Copied before any tags are set, so it differs from the untagged entry only in its title.
    playlist_entry title_only = untagged;
    title_only.fields = {{"title", "Only"}};

    EXPECT_EQ(format(export_spec, tagged, 3, 12), "03. A - T (4:05)");
    EXPECT_EQ(format(export_spec, untagged, 1, 1), "1. x.flac");
    EXPECT_EQ(format(export_spec, title_only, 10, 10), "10. Only");
    EXPECT_EQ(format(display_spec, tagged, 3, 12), "A - T\t4:05");
    // The tab stands outside the section for the length, so it stays at the end even when the
    // length is unknown.
    EXPECT_EQ(format(display_spec, untagged, 1, 1), "x\t");
    EXPECT_EQ(format(display_spec, title_only, 1, 1), "Only\t");
}

TEST(title_format, compiled_script_is_reused_and_shared) {
    const title_format_script script = compile_title_format("%_playlist_number% %title%");
    const title_format_script copy = script;
    playlist_entry entry;
    // Text left in the output must not survive: evaluate replaces it instead of appending.
    std::string out = "left over";
    for (int32_t number = 1; number <= 3; ++number) {
        // The title changes after compiling and between runs, so values have to be read at each
        // evaluation and not be kept in the script.
        entry.fields["title"] = "t" + std::to_string(number);
        copy.evaluate({entry, number, 3}, out);
        EXPECT_EQ(out, std::to_string(number) + " t" + std::to_string(number));
    }
    // A script that was never compiled acts like an empty one: no error, false as its truth, and
    // an output cleared of the last loop's text.
    title_format_script empty;
    EXPECT_TRUE(empty.result().ok);
    EXPECT_FALSE(empty.evaluate({entry, 1, 1}, out));
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace vantory::player
