#pragma once
// The reference of the title-formatting language: one table that `vantory help fields`,
// `vantory help functions` and the man page are all made from, so they cannot drift apart.
#include <string>
#include <string_view>
#include <vector>

namespace vantory::cli {

struct reference_item {
    std::string_view syntax;       // "%artist%", "$pad(s,n[,c])"
    std::string_view description;  // one sentence or two
    std::string_view example;      // a script using it
    std::string_view result;       // what the example gives for the sample entry
};

struct reference_section {
    std::string_view title;
    std::string_view introduction;  // paragraphs, separated by an empty line
    std::vector<reference_item> items;
};

// The sample entry that every example is evaluated for.
struct reference_sample_field {
    std::string_view name;
    std::string_view value;
};
struct reference_sample {
    std::string_view location;  // written and resolved alike
    double length;              // seconds
    int playlist_number;
    int playlist_total;
    std::vector<reference_sample_field> fields;
};
const reference_sample& sample_entry();

// The sections of `vantory help fields`: the language, the fields, the special fields.
const std::vector<reference_section>& fields_reference();
// The section of `vantory help functions`.
const std::vector<reference_section>& functions_reference();

// An example's result as it is shown: tabs, line ends and colour-code bytes made visible
// ("\t", "\r\n", "\x03").
std::string visible_result(std::string_view result);

// The sections as text for a terminal, the sample entry described first.
std::string reference_as_text(const std::vector<reference_section>& sections);

// The sections as scdoc source, for the man page (subsections of a section of its own).
std::string reference_as_scdoc(const std::vector<reference_section>& sections);

}  // namespace vantory::cli
