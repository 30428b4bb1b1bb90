// What a script does with mistakes and hostile input: errors render in place and are reported
// with their character offset; nothing crashes, overflows the stack, hangs or grows without
// bound; and a compiled script evaluates without allocating.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "player/title_format/title_format.h"

namespace {
// Its initial value is a constant, so the counter is ready before any constructor of another
// static object allocates through the operator below.
std::atomic<long> allocations{0};
}  // namespace

// Counts every allocation of the test program, so a test can see that a stretch made none.
void* operator new(std::size_t size) {
    // Relaxed order is enough: only the count matters, and no other data is published through it.
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the next line would take for a lack of memory, so a request
    // for zero bytes asks for one.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
// Memory from the operator above comes from malloc, so both forms of delete must hand it to free.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace vantory::player {
namespace {

// Carries only an artist and a title, so %album% and %tracknumber% count as missing wherever a
// script below uses them.
playlist_entry sample_entry() {
    playlist_entry entry;
    entry.location = entry.resolved = "/music/Folder/x.flac";
    entry.fields = {{"artist", "A"}, {"title", "T"}};
    entry.length = 245;
    return entry;
}

// Leaves out the truth that evaluate returns and starts from an empty string, so the size of the
// result is the size of what the script wrote.
std::string run(const title_format_script& script, const playlist_entry& entry = sample_entry()) {
    std::string out;
    script.evaluate({entry, 1, 1}, out);
    return out;
}

bool is_valid_utf8_end(const std::string& text) {
    // The last character must be complete: count the continuation bytes at the end.
    std::size_t continuation = 0;
    while (continuation < text.size() && (static_cast<unsigned char>(text[text.size() - 1 - continuation]) & 0xC0) == 0x80)
        ++continuation;
    if (continuation == 0) return true;
    const auto lead = static_cast<unsigned char>(text[text.size() - 1 - continuation]);
    // "€" is E2 82 AC: two continuation bytes are counted, E2 lies between E0 and EF and asks for
    // 2, so the end is complete. After a cut to E2 82 only one is counted against 2, and the
    // answer is false.
    const std::size_t expected = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    return expected == continuation;
}

// Offsets count characters, not bytes: "€€$upper x" reports 2 although the two signs fill six
// bytes, and the invalid bytes \xff\xfe count one each. With several errors every message appears
// in the text, but only the first is reported. An error also keeps its section visible, as
// "[%missing%$nope()]" shows, where the missing field alone would have hidden it.
TEST(title_format_errors, render_in_place_and_report_the_first_error) {
    const struct {
        const char* script;
        std::string expected;
        int32_t offset;
        std::string description;
    } rows[] = {
        {"$foo(%artist%)rest", "[unknown function: foo]rest", 0, "unknown function: foo"},
        {"ab$left(x)cd", "ab[$left expects 2 arguments]cd", 2, "$left expects 2 arguments"},
        {"$if(a)", "[$if expects 2 to 3 arguments]", 0, "$if expects 2 to 3 arguments"},
        {"$if3(a)", "[$if3 expects at least 2 arguments]", 0, "$if3 expects at least 2 arguments"},
        {"$replace(a,b)", "[$replace expects an odd number of arguments, at least 3]", 0,
         "$replace expects an odd number of arguments, at least 3"},
        {"$rgb(1,2)", "[$rgb expects 0 or 3 arguments]", 0, "$rgb expects 0 or 3 arguments"},
        {"é%artist - x", "é[missing closing %]artist - x", 1, "missing closing %"},
        {"a%%b", "a[empty field name]b", 1, "empty field name"},
        {"x'ab[c", "x[missing closing ']ab[c", 1, "missing closing '"},
        {"[%artist% - x", "[missing closing ]]A - x", 0, "missing closing ]"},
        {"a]b", "a[unexpected ]]b", 1, "unexpected ]"},
        {"$if(%artist%,x]y)", "x[unexpected ]]y", 14, "unexpected ]"},
        {"z$if(%artist%,%title%", "z[missing ) for $if]A,T", 1, "missing ) for $if"},
        {"$ x", "[missing function name after $] x", 0, "missing function name after $"},
        {"€€$upper x", "€€[missing ( after $upper] x", 2, "missing ( after $upper"},
        {"[%missing%$nope()]", "?[unknown function: nope]", 10, "unknown function: nope"},
        {"$a()$b()", "[unknown function: a][unknown function: b]", 0, "unknown function: a"},
        {"\xff\xfe$foo()", "\xff\xfe[unknown function: foo]", 2, "unknown function: foo"},
    };
    for (const auto& each : rows) {
        const title_format_script script = compile_title_format(each.script);
        // A script with errors still evaluates, so its result and its output are checked
        // independently.
        EXPECT_FALSE(script.result().ok) << each.script;
        EXPECT_EQ(script.result().offset, each.offset) << each.script;
        EXPECT_EQ(script.result().description, each.description) << each.script;
        EXPECT_EQ(run(script), each.expected) << each.script;
    }
    const title_format_script fine = compile_title_format("[%artist%]");
    EXPECT_TRUE(fine.result().ok);
    // An offset of 0 is a real position, so -1 stands for no error.
    EXPECT_EQ(fine.result().offset, -1);
    EXPECT_EQ(fine.result().description, "");
}

TEST(title_format_hostile, deep_nesting_is_refused_without_using_the_stack) {
    // The openers cover sections, calls and a mix of both, since each kind of nesting could
    // exhaust the stack by itself.
    for (const std::string opener : {"[", "$if(", "$upper(["}) {
        std::string script;
        for (int i = 0; i < 100000; ++i) script += opener;
        script += "%artist%";
        const title_format_script compiled = compile_title_format(script);
        EXPECT_FALSE(compiled.result().ok) << opener;
        EXPECT_EQ(compiled.result().description, "nesting too deep") << opener;
        EXPECT_LE(run(compiled).size(), max_text_bytes) << opener;
    }
    std::string closed;
    for (int i = 0; i < 100000; ++i) closed += "[x";
    for (int i = 0; i < 100000; ++i) closed += "]";
    closed += "after";
    const title_format_script compiled = compile_title_format(closed);
    // Each "[x" takes two characters, so the bracket met when max_nesting_depth others are open
    // stands at twice that number. It is the first one refused.
    EXPECT_EQ(compiled.result().offset, 2 * max_nesting_depth);
    // The text behind the 100000 closing brackets must still come out, so refusing the depth does
    // not end the script there.
    EXPECT_EQ(run(compiled).substr(run(compiled).size() - 5), "after");

    std::string allowed;
    for (int i = 0; i < max_nesting_depth; ++i) allowed += "$upper(";
    // Exactly max_nesting_depth calls must compile; together with the refusal above this pins the
    // limit from both sides.
    allowed += "%artist%" + std::string(max_nesting_depth, ')');
    EXPECT_TRUE(compile_title_format(allowed).result().ok);
    EXPECT_EQ(run(compile_title_format(allowed)), "A");
}

TEST(title_format_hostile, output_is_bounded_and_ends_on_a_character) {
    // The counts go up to the largest 64-bit value, so a size computed as count times bytes per
    // character would overflow. The nested rows feed an already bounded text into another call
    // that multiplies it again.
    const char* scripts[] = {
        "$repeat(x,99999999999)",
        "$repeat(é,9223372036854775807)",
        "$pad(x,999999999999,€)",
        "$pad_right(x,999999999999)",
        "$num(1,9223372036854775807)",
        "$tab(9223372036854775807)",
        "$repeat($repeat(ab€,100000000),100000000)",
        "$repeat($repeat(x,100000000)$repeat(y,100000000),3)",
    };
    for (const char* script : scripts) {
        const auto started = std::chrono::steady_clock::now();
        const std::string out = run(compile_title_format(script));
        // A character takes at most four bytes, so leaving out one that no longer fits wastes at
        // most three.
        EXPECT_GE(out.size(), max_text_bytes - 3) << script;
        EXPECT_LE(out.size(), max_text_bytes) << script;
        EXPECT_TRUE(is_valid_utf8_end(out)) << script;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << script;
    }
    // Thousands of calls that each make a megabyte stop once the evaluation has written its
    // budget, instead of running for minutes.
    std::string many;
    // Each call yields seven digits but builds a megabyte first, so the final text stays tiny
    // while the work would add up to about five gigabytes. A bound on the output alone would not
    // stop this.
    for (int i = 0; i < 5000; ++i) many += "$len($repeat(x,100000000))";
    const auto started = std::chrono::steady_clock::now();
    const std::string out = run(compile_title_format(many));
    // Only the first two lengths, 1048576 each, are checked, because later calls may fall beyond
    // the budget.
    EXPECT_EQ(out.substr(0, 14), "10485761048576");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(title_format_hostile, searches_stay_linear) {
    // A naive search would compare 200000 bytes at each of 300000 places.
    const std::string needle = "$repeat(a,200000)b";
    const struct {
        const char* shape;
        const char* expected;
    } rows[] = {
        {"$len($replace($repeat(a,500000),%s,x))", "500000"},  // nothing replaced
        {"$strstr($repeat(a,500000),%s)", "0"},                 // not found
    };
    for (const auto& row : rows) {
        std::string script = row.shape;
        // The needle is itself script text, put in before compiling, so the long string arises
        // only during evaluation.
        script.replace(script.find("%s"), 2, needle);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(run(compile_title_format(script)), row.expected) << row.shape;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << row.shape;
    }
    EXPECT_EQ(run(compile_title_format("$replace($repeat(ab,20)c$repeat(ab,20)c,$repeat(ab,20)c,+)")), "++");
    // The try at character 2 matches twenty "ab" and then meets a instead of c. The search has to
    // fall back by one "ab" and finds the needle at 4; skipping the whole partial match would miss
    // it. The euro sign counts as one character.
    EXPECT_EQ(run(compile_title_format("$strstr(€$repeat(ab,20)abc,$repeat(ab,20)c)")), "4");
}

TEST(title_format_hostile, invalid_utf8_counts_byte_by_byte_and_is_kept) {
    playlist_entry entry = sample_entry();
    entry.fields["bad"] = "\xe2\x82\xac\xe2\x82";  // "€" and a cut-off sequence
    entry.fields["overlong"] = "\xc0\xaf\xed\xa0\x80";  // an overlong "/" and a surrogate
    // The field "bad" counts as 3 characters, "€" and two stray bytes, so padding it to 4 adds a
    // single fill byte. Two different invalid bytes must also compare as unequal, which they would
    // not if both were turned into one replacement character.
    const struct {
        const char* script;
        std::string expected;
    } rows[] = {
        {"\xff%bad%\xc3", "\xff\xe2\x82\xac\xe2\x82\xc3"},
        {"$len(%bad%)", "3"},
        {"$left(%bad%,2)", "\xe2\x82\xac\xe2"},
        {"$right(%bad%,1)", "\x82"},
        {"$len(%overlong%)", "5"},
        {"$upper(%overlong%x)", "\xc0\xaf\xed\xa0\x80X"},
        {"$pad(%bad%,4,\xff)", "\xe2\x82\xac\xe2\x82\xff"},
        {"$strstr(%overlong%é,é)", "6"},
        {"$if($stricmp(%bad%,%bad%),y,n)$if($stricmp(\xe2,\xe3),y,n)", "yn"},
    };
    for (const auto& each : rows) {
        EXPECT_EQ(run(compile_title_format(each.script), entry), each.expected) << each.script;
    }
}

TEST(title_format_performance, evaluating_allocates_nothing_once_the_output_has_grown) {
    const title_format_script script = compile_title_format(
        "[%_playlist_number%. ][%artist% - ]$if(%title%,%title%,%_filename_ext%)[ '('%_length%')']"
        "$upper(%artist%)$replace(%title%,T,ttt,$repeat(t,20),long)$pad_right(%album%,30,·)$num(%tracknumber%,3)"
        "$directory(%_path%)$insert($caps(%title%),x,1)$strstr(%_path%,$repeat(/,20))$add(1,2)$rgb(1,2,3)");
    // Stops the test on an error, since the allocation count would then say nothing about the
    // functions listed above.
    ASSERT_TRUE(script.result().ok) << script.result().description;
    playlist_entry entry = sample_entry();
    std::string out;
    // This first run may allocate while the output grows, so the counter is read only after it.
    script.evaluate({entry, 1, 10}, out);
    const long before = allocations.load();
    // With a total of 100 the number is padded to three digits, 001 to 100, so the text keeps its
    // length and fits the capacity out already has. The braces are built inside the measured
    // stretch, so passing the entry must not allocate either.
    for (int32_t number = 1; number <= 100; ++number) script.evaluate({entry, number, 100}, out);
    EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace vantory::player
