// The reference that help and the man page show: every example gives what it says, and every
// function and special field of the language is in it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cli/title_format_reference.h"
#include "player/title_format/functions.h"
#include "player/title_format/special_fields.h"
#include "player/title_format/title_format.h"

namespace vantory::cli {
namespace {

// Builds the entry from the reference's own sample, so the examples are evaluated against the same
// data their stated results describe. The location doubles as the resolved path.
player::playlist_entry make_sample() {
    const reference_sample& sample = sample_entry();
    player::playlist_entry entry;
    entry.location = std::string(sample.location);
    entry.resolved = entry.location;
    entry.length = sample.length;
    for (const reference_sample_field& field : sample.fields) entry.fields.set(std::string(field.name), std::string(field.value));
    return entry;
}

// Collects pointers into the two reference lists, fields first and then functions, without copying
// a section; both tests walk the reference through it.
std::vector<const reference_section*> all_sections() {
    std::vector<const reference_section*> sections;
    for (const auto* part : {&fields_reference(), &functions_reference()}) {
        for (const reference_section& section : *part) sections.push_back(&section);
    }
    return sections;
}

TEST(title_format_reference, every_example_gives_its_result) {
    const player::playlist_entry entry = make_sample();
    const player::title_format_context context{entry, sample_entry().playlist_number, sample_entry().playlist_total};
    for (const reference_section* section : all_sections()) {
        for (const reference_item& item : section->items) {
            const player::title_format_script script = player::compile_title_format(item.example);
            EXPECT_TRUE(script.result().ok) << item.example << ": " << script.result().description;
            std::string text;
            script.evaluate(context, text);
            EXPECT_EQ(text, item.result) << item.syntax << ": " << item.example;
        }
    }
}

TEST(title_format_reference, names_every_function_and_special_field) {
    std::set<std::string> documented;
    for (const reference_section* section : all_sections()) {
        for (const reference_item& item : section->items) {
            const std::string syntax(item.syntax);
            // The name lies between the dollar sign and the first parenthesis: in `$pad(x)` the
            // parenthesis is at 4, so three characters from 1 give `pad`. Without a parenthesis
            // the rest of the text is taken.
            if (syntax.size() > 1 && syntax[0] == '$') documented.insert(syntax.substr(1, syntax.find('(') - 1));
            if (syntax.size() > 2 && syntax[0] == '%' && syntax[1] == '_') {
                // This is the check in the other direction: a field the reference describes must
                // exist in the language. `%_length%` has 9 characters, so 7 from position 1 give
                // `_length`.
                player::special_field field;
                EXPECT_TRUE(player::find_special_field(syntax.substr(1, syntax.size() - 2), field)) << syntax;
            }
        }
    }
    for (std::size_t index = 0; index < player::function_count(); ++index) {
        const std::string name(player::function_at(uint16_t(index)).name);
        EXPECT_EQ(documented.count(name), 1u) << "$" << name << " is not in the reference";
    }
    const std::string fields_text = reference_as_text(fields_reference());
    for (const char* name : {"_length", "_length_seconds", "_path", "_location", "_filename", "_filename_ext", "_directoryname",
                             "_playlist_number", "_playlist_total", "album artist", "albumartist", "year"}) {
        // The line break and two spaces before the name, and the line break after it, ask for a
        // line of its own; a mention inside a description or an example does not count.
        EXPECT_NE(fields_text.find(std::string("\n  %") + name + "%\n"), std::string::npos) << name;
    }
}

}  // namespace
}  // namespace vantory::cli
