// The fields of a playlist entry: name order, replacement, and values that view the list.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "player/playlist/field_list.h"

namespace vantory::player {
namespace {

std::vector<std::pair<std::string, std::string>> all_of(const field_list& fields) {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& [name, value] : fields) all.emplace_back(name, value);
    return all;
}

TEST(field_list, keeps_name_order_and_replaces_values_in_place) {
    field_list fields;
    fields["title"] = "First";
    fields["artist"] = "Alpha";
    fields.set("album artist", "Various");
    fields["zz"] = "";
    fields["artist"] = "A much longer artist name than before";  // grows a field in the middle
    fields["title"] = "T";                                       // shrinks the one after it
    using all = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(all_of(fields), (all{{"album artist", "Various"},
                                   {"artist", "A much longer artist name than before"},
                                   {"title", "T"},
                                   {"zz", ""}}));
    EXPECT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields.find("zz"), std::string_view());  // present, and empty
    EXPECT_EQ(fields.find("album"), std::nullopt);
    EXPECT_EQ(fields.at("title"), "T");
    EXPECT_THROW(fields.at("album"), std::out_of_range);
    EXPECT_EQ(std::string_view(fields["nothing"]), "");  // reading adds nothing
    EXPECT_EQ(fields.size(), 4u);
}

TEST(field_list, equal_whatever_order_the_fields_came_in) {
    const field_list one{{"title", "T"}, {"artist", "A"}, {"title", "later wins"}};
    field_list other;
    other["artist"] = "A";
    other["title"] = "later wins";
    EXPECT_EQ(one, other);
    other["title"] = "T";
    EXPECT_NE(one, other);
}

TEST(field_list, a_value_may_come_from_the_list_itself) {
    field_list fields{{"artist", "Alpha"}, {"title", "First"}};
    fields["album"] = fields["title"];     // one field to another, through the proxies
    fields.set("zz", *fields.find("artist"));  // a view into the list, inserted after it
    fields.set("artist", *fields.find("zz"));  // a view of a later field, into an earlier one
    using all = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(all_of(fields), (all{{"album", "First"}, {"artist", "Alpha"}, {"title", "First"}, {"zz", "Alpha"}}));
}

}  // namespace
}  // namespace vantory::player
