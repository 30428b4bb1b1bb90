#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "export/output_format.h"
#include "export/run_export.h"
#include "host/component/output_menu_commands.h"
#include "tests/support/component_fixture.h"
#include "tests/support/scripted_format.h"

namespace vantory {
namespace {

using testing::component_fixture;
using testing::format_script;

class menu_commands_test : public component_fixture {
protected:
    menu_commands_test() { host.add_test_file_system(); }
    void TearDown() override {
        EXPECT_TRUE(menu.lines().empty());
        EXPECT_EQ(live_formats, 0) << "a format was not released";
        component_fixture::TearDown();
    }
    void add_format(const std::string& name, std::optional<std::string> description) {
        format_script& script = scripts.emplace_back();
        script.name = name;
        script.description = std::move(description);
        script.header = "header of " + name + "\n";
        script.live_objects = &live_formats;
        testing::register_scripted_format(host.services(), script);
    }

    std::deque<format_script> scripts;  // the registry's factories refer to these
    int live_formats = 0;
    single_object<output_menu_commands> menu;
};

TEST_F(menu_commands_test, no_format_means_no_command) { EXPECT_EQ(menu.get_item_count(), 0); }

TEST_F(menu_commands_test, each_format_is_a_command_with_its_path_name_and_description) {
    add_format("HTML", "Web page");
    add_format("Plain Text", "Text file");
    add_format("A/B", std::nullopt);
    add_format("", "Nameless");
    ASSERT_EQ(menu.get_item_count(), 4);

    const struct {
        int32_t index;
        const char* path;
        bool shown;
        const char* shown_name;
        bool described;
        const char* description;
    } rows[] = {
        {0, "Playlist/Output/HTML", true, "HTML", true, "Web page"},
        {1, "Playlist/Output/Plain Text", true, "Plain Text", true, "Text file"},
        {2, "Playlist/Output/A/B", true, "B", false, "untouched"},
        {3, "Playlist/Output/", true, "", true, "Nameless"},
        // No format behind the index: no path, not shown, no description.
        {4, "", false, "untouched", false, "untouched"},
        {-1, "", false, "untouched", false, "untouched"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("command " + std::to_string(row.index));
        growable_string path("untouched");
        menu.get_item_path(row.index, path);
        EXPECT_STREQ(path.get_text(), row.path);
        EXPECT_EQ(live_formats, 0);

        for (bool extended : {false, true}) {
            growable_string shown("untouched");
            uint32_t flags = 0xFFFFFFFFu;
            const bool answer = extended ? menu.get_display_info_ex(row.index, 99, shown, &flags, "context")
                                         : menu.get_display_info(row.index, 99, shown, &flags);
            EXPECT_EQ(answer, row.shown);
            EXPECT_STREQ(shown.get_text(), row.shown_name);
            EXPECT_EQ(flags, row.shown ? 0u : 0xFFFFFFFFu);
            EXPECT_EQ(live_formats, 0);
        }

        growable_string description("untouched");
        EXPECT_EQ(menu.get_item_description(row.index, description), row.described);
        EXPECT_STREQ(description.get_text(), row.description);
        EXPECT_EQ(live_formats, 0);
    }
    EXPECT_EQ(host.ledger().outstanding(), 0);
}

// Counts the references `query` adds.
class counting_menu final : public output_menu_commands {
public:
    int32_t add_ref() override {
        ++add_refs;
        return 1;
    }
    int32_t release() override { return 1; }
    int add_refs = 0;
};

TEST_F(menu_commands_test, query_answers_itself_for_its_two_ids_only) {
    const class_id nothing = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    class_id almost = main_menu_commands::extended_id;
    almost.data4[7] ^= 1;
    const struct {
        const char* what;
        class_id id;
        bool answers_itself;
    } rows[] = {
        {"extended view", main_menu_commands::extended_id, true},
        {"registered class", main_menu_commands::id, true},
        {"output format", output_format::id, false},
        {"zero id", nothing, false},
        {"one bit off", almost, false},
    };
    counting_menu commands;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = commands.add_refs;
        service_base* answer = commands.query(row.id);
        EXPECT_EQ(answer, row.answers_itself ? static_cast<service_base*>(&commands) : nullptr);
        EXPECT_EQ(commands.add_refs - before, row.answers_itself ? 1 : 0);
    }
}

TEST_F(menu_commands_test, execute_and_execute_ex_run_the_same_export_as_run_export) {
    add_format("First", "1");
    add_format("Second", "2");
    set_lines({"one", "two \x03" "ff0000\x03" "red"});

    host.dialog_answer = "direct.txt";
    output_line_list lines;
    run_export(1, lines);
    host.dialog_answer = "execute.txt";
    menu.execute(1, 12345);
    host.dialog_answer = "execute_ex.txt";
    menu.execute_ex(1, 0xFFFFFFFFu, "some context");

    const std::string expected = written("direct.txt");
    EXPECT_EQ(expected.rfind("header of Second\n", 0), 0u) << expected;
    EXPECT_EQ(written("execute.txt"), expected);
    EXPECT_EQ(written("execute_ex.txt"), expected);
    EXPECT_TRUE(host.messages().messages.empty());
}

TEST_F(menu_commands_test, executing_a_command_without_a_format_does_nothing) {
    add_format("Only", "1");
    menu.execute(1, 0);
    menu.execute_ex(7, 0, "");
    EXPECT_TRUE(host.dialog_requests.empty());
    EXPECT_TRUE(host.files().opened.empty());
    EXPECT_TRUE(host.messages().messages.empty());
}

}  // namespace
}  // namespace vantory
