// The columns of a display format: their names, and the spec that keeps each cell in its column.
#include "extras/display_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantory;
using namespace vantory::extras;

TEST(display_columns, names_and_spec) {
    const struct {
        const char* display_format;
        std::vector<std::string> names;
        const char* spec;
    } rows[] = {
        {"%artist%$tab()%title%", {"artist", "title"},
         "$replace(%artist%,$char(9),' ',$char(31),' ')$char(31)$replace(%title%,$char(9),' ',$char(31),' ')"},
        // Several fields in a column, each named once; special fields without their underscore.
        {"[%Artist% - ]$if2(%title%,%_filename%) %artist%", {"artist title filename"}, nullptr},
        // $tab(n) ends n columns; a column without fields is numbered; a repeated name too.
        {"%album artist%$TAB(2)x$tab()%album artist%", {"album artist", "column 2", "column 3", "album artist 4"},
         nullptr},
        // Quoted text is text: no field, no column.
        {"'%title%$tab()'%title%", {"title"}, "'%title%$tab()'$replace(%title%,$char(9),' ',$char(31),' ')"},
        {"", {"column 1"}, ""},
    };
    for (const auto& row : rows) {
        display_columns columns;
        ASSERT_TRUE(columns.read(row.display_format));
        std::vector<std::string> names;
        for (int32_t column = 0; column < columns.count(); ++column) {
            growable_string name;
            columns.append_name(column, name);
            names.emplace_back(name.get_text());
        }
        EXPECT_EQ(names, row.names) << row.display_format;
        if (row.spec) {
            EXPECT_STREQ(columns.spec(), row.spec) << row.display_format;
        }
    }
}

TEST(display_columns, cells_are_plain_text_between_separators) {
    growable_string line("a\x03" "ff0000\x03" "b\x1f\x1f" "c\nd\xff");
    line_cells cells;
    ASSERT_TRUE(cells.split(line, '\x1f'));
    ASSERT_EQ(cells.count(), 3);
    EXPECT_STREQ(cells[0].text, "ab");
    EXPECT_STREQ(cells[1].text, "");
    EXPECT_STREQ(cells[2].text, "c d\xef\xbf\xbd");
    EXPECT_STREQ(cells[3].text, "");
}

}  // namespace
