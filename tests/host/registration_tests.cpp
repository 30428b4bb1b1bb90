#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "export/output_format.h"
#include "host/interfaces/client_interface.h"
#include "host/interfaces/entry_export.h"
#include "host/interfaces/host_access.h"
#include "host/interfaces/main_menu_commands.h"
#include "host/interfaces/preferences_node.h"
#include "host/interfaces/version_record.h"
#include "tests/support/component_fixture.h"

namespace vantory {
namespace {

using testing::component_fixture;

class registration_test : public component_fixture {
protected:
    registration_test() : client(ambrel_get_interface(&host.services(), 7)) {}

    std::vector<service_factory*> factories() const {
        std::vector<service_factory*> list;
        for (service_factory* factory = client->get_factory_list(); factory; factory = factory->get_next()) {
            list.push_back(factory);
        }
        return list;
    }

    client_interface* client;
};

// Names a service by its class and what it says of itself.
std::string describe(const class_id& id, service_base* service) {
    if (same_class(id, version_record::id)) {
        growable_string name;
        static_cast<version_record*>(service)->get_name(name);
        return std::string("version record ") + name.get_text();
    }
    if (same_class(id, preferences_node::id)) {
        return std::string("preferences node ") + static_cast<preferences_node*>(service)->get_name();
    }
    if (same_class(id, main_menu_commands::id)) {
        return "menu commands " + std::to_string(static_cast<main_menu_commands*>(service)->get_kind(0));
    }
    if (same_class(id, output_format::id)) {
        growable_string name;
        static_cast<output_format*>(service)->get_name(name);
        return std::string("output format ") + name.get_text();
    }
    return "unknown class";
}

TEST_F(registration_test, the_list_holds_the_five_services_head_first_then_ends) {
    std::vector<std::string> seen;
    for (service_factory* factory : factories()) {
        service_base* service = factory->create();
        ASSERT_NE(service, nullptr);
        seen.push_back(describe(factory->get_class_id(), service));
        service->release();
    }
    const std::vector<std::string> expected = {"version record Vantory", "preferences node Playlist Output",
                                               "menu commands 1", "output format Plain Text",
                                               "output format HTML"};
    EXPECT_EQ(seen, expected);
}

TEST_F(registration_test, the_entry_keeps_the_latest_host_and_answers_one_client) {
    EXPECT_EQ(client->get_client_version(), 35);
    EXPECT_EQ(current_host(), &host.services());
    player::registry other;
    EXPECT_EQ(ambrel_get_interface(&other, 8), client);
    EXPECT_EQ(current_host(), &other);
    ambrel_get_interface(&host.services(), 7);
}

TEST_F(registration_test, formats_are_new_objects_with_a_count_of_their_own) {
    const auto list = factories();
    ASSERT_EQ(list.size(), 5u);
    for (service_factory* factory : {list[3], list[4]}) {
        service_base* first = factory->create();
        service_base* second = factory->create();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        EXPECT_EQ(first->add_ref(), 2);  // made with a count of 1
        EXPECT_EQ(first->release(), 1);
        EXPECT_EQ(first->release(), 0);  // freed; the sanitizer build catches a later use
        EXPECT_EQ(second->query(output_format::id), nullptr);
        growable_string name;
        static_cast<output_format*>(second)->get_name(name);
        EXPECT_FALSE(name.is_empty());
        EXPECT_EQ(second->release(), 0);
    }
}

TEST_F(registration_test, single_objects_answer_one_forever_and_stay_the_same) {
    const auto list = factories();
    ASSERT_EQ(list.size(), 5u);
    for (service_factory* factory : {list[0], list[1], list[2]}) {
        SCOPED_TRACE(describe(factory->get_class_id(), factory->create()));
        service_base* object = factory->create();
        EXPECT_EQ(factory->create(), object);
        for (int round = 0; round < 4; ++round) {
            EXPECT_EQ(object->release(), 1);
            EXPECT_EQ(object->add_ref(), 1);
        }
        EXPECT_EQ(object->release(), 1);
        EXPECT_EQ(object->release(), 1);
        EXPECT_EQ(factory->create(), object);
    }
    // Still usable after all those releases.
    growable_string name;
    static_cast<version_record*>(list[0]->create())->get_name(name);
    EXPECT_STREQ(name.get_text(), "Vantory");
}

TEST_F(registration_test, version_record_and_preferences_node_say_what_they_are) {
    const auto list = factories();
    ASSERT_EQ(list.size(), 5u);
    auto* version = static_cast<version_record*>(list[0]->create());
    auto* preferences = static_cast<preferences_node*>(list[1]->create());

    client->set_module_path("/opt/components/libvantory.so", "libvantory.so");
    const struct {
        void (version_record::*operation)(string_buffer&);
        const char* text;
    } rows[] = {
        {&version_record::get_module_file_name, "libvantory.so"},
        {&version_record::get_name, "Vantory"},
        {&version_record::get_version, "1.0.3"},
        {&version_record::get_about, "Output the current playlist in various formats."},
    };
    for (const auto& row : rows) {
        growable_string text("old text");
        (version->*row.operation)(text);
        EXPECT_STREQ(text.get_text(), row.text);
    }
    EXPECT_STREQ(component_path(), "/opt/components/libvantory.so");
    EXPECT_EQ(version->query(version_record::id), nullptr);

    EXPECT_EQ(preferences->create_page(nullptr), nullptr);
    EXPECT_STREQ(preferences->get_name(), "Playlist Output");
    EXPECT_STREQ(preferences->get_parent_node(), "Components");
    EXPECT_EQ(preferences->query(preferences_node::id), nullptr);
}

class recording_writer final : public config_writer {
public:
    void write(const void*, uint32_t length) override {
        ++calls;
        bytes += length;
    }
    int calls = 0;
    uint64_t bytes = 0;
};

TEST_F(registration_test, the_configuration_written_is_empty) {
    recording_writer writer;
    client->write_configuration(writer);
    EXPECT_EQ(writer.calls, 0);
    EXPECT_EQ(writer.bytes, 0u);
}

}  // namespace
}  // namespace vantory
